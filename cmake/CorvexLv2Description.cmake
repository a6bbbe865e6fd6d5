# Rewrites the LV2 description JUCE's helper has just written into the bundle (see cmake/Lv2_Description.cpp): the
# scale points in their range's units, the gain-reduction meter read-only, the maker's web address from the plug-in's
# URI and no empty mail link.
function(corvex_fix_lv2_description lv2_target)
  add_executable(corvex_lv2_description ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Lv2_Description.cpp)
  add_dependencies(${lv2_target} corvex_lv2_description)
  string(REGEX MATCH "^https?://[^/]+" corvex_maker_homepage "${CORVEX_LV2_URI}")
  # After JUCE's own post-build step, which writes the description.
  add_custom_command(TARGET ${lv2_target} POST_BUILD
    COMMAND corvex_lv2_description "$<TARGET_FILE_DIR:${lv2_target}>/dsp.ttl" --homepage "${corvex_maker_homepage}"
      --read-only "Gain Reduction"
    VERBATIM)
endfunction()
