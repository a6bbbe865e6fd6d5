# Shared settings for every JUCE consumer of the project.
set(CORVEX_LV2_URI "https://halvern.com/plugins/corvex-channel")

set(CORVEX_JUCE_DEFINITIONS
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_USE_LAME_AUDIO_FORMAT=0
  JUCE_USE_WINDOWS_MEDIA_FORMAT=0
  JUCE_USE_CURL=1
  JUCE_WEB_BROWSER=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
  # The flavour convolution's FFT: FFTW when libfftw3f.so can be loaded at run time, JUCE's own otherwise.
  JUCE_DSP_USE_SHARED_FFTW=1)

# A console program that links the compiled core and JUCE's modules (tests and benchmarks).
function(corvex_add_executable name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE corvex_core corvex_juce juce::juce_recommended_warning_flags)
  target_compile_options(${name} PRIVATE ${CORVEX_NO_FP_CONTRACT})
  target_compile_definitions(${name} PRIVATE JUCE_STANDALONE_APPLICATION=1)
endfunction()
