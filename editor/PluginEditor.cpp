/*
 * Builds the plug-in window from five full-size layers and drives them all from one scale, the
 * processor's uiScaleCurrent times the 1456 x 832 base. The constructor reads the options file,
 * builds the layers and starts a one-shot timer; the timer turns on image caching and marks the
 * editor started, and only after that do resized, the display checks in Resize_RealTime_Check and
 * the resize limits take effect. Each paint consumes the processor's request flags, and each
 * paintOverChildren serves the option requests and writes the options file at a limited rate. No
 * options file is written until a paint has happened on a real display (openedOnDisplay).
 */
#include "editor/PluginEditor.h"

#include "editor/Layer_Image_Cache.h"
#include "editor/Menu_Section.h"
#include "editor/Options_File.h"
#include "editor/Update_Checker.h"
#include "platform/Display_Provider.h"
#include "processor/Constants.h"
#include "processor/PluginProcessor.h"

#include <utility>

QM_Plugin_Template_Editor::QM_Plugin_Template_Editor (QM_Plugin_Template& owner)
    : AudioProcessorEditor (owner)
    , processor (owner)
{
    // Set before any child exists: a child without its own look-and-feel uses its parent's, so the
    // layers and the corner resizer draw through this one.
    setLookAndFeel (&resizeLookAndFeel);

    // Makes the first paint run the preamp panel's Line_Mic_SetUP.
    processor.lineMicPanelRequest = true;
    // Images in the framework's ImageCache stay held for 10000 ms after their last use.
    juce::ImageCache::setCacheTimeout (10000);
    processor.flavorAnimationStarted = false;
    processor.overlayPanelShown = false;

    // A missing or unreadable file changes nothing here, so the values already in the processor
    // and the statics stay in effect.
    Options_File::read (processor, SupportPaths::current());
    // The menu's knob offers the meter reference in steps: a stored value off them (or outside them) is taken as the
    // step the knob shows, so that the meters use what it shows from the start.
    QM_Plugin_Template::Meter_Scale_Change
        = (float) Menu_Section::meterReferenceFor ((double) QM_Plugin_Template::Meter_Scale_Change.load());
    // Provisional: the editor is not on screen yet. Resize_RealTime_Check sets the scale again
    // after the first paint on a display, then sets optionsLoaded.
    if (!processor.optionsLoaded.load())
        Resize_Func_Set_Def_Scale();
    processor.uiScaleCurrent = processor.uiScaleSaved.load();

    // Host family, read by the knob widgets; any other host leaves the value as it was.
    const juce::PluginHostType host;
    if (host.isLogic())
        processor.hostClass = 1;
    else if (host.isProTools())
        processor.hostClass = 2;
    else if (host.isAbletonLive())
        processor.hostClass = 3;
    else if (host.isStudioOne())
        processor.hostClass = 4;
    else if (host.isCubase() || host.isNuendo())
        processor.hostClass = 5;

    bgLayer = std::make_unique<UI_BG_and_Panel> (processor);
    meterMaster = std::make_unique<Meter_Master> (processor);
    topLayer = std::make_unique<UI_TopGround> (processor);
    meterOver = std::make_unique<Meter_Over> (processor);
    // meterOver must be built before this line, because meterMaster keeps only a raw pointer to
    // it.
    meterMaster->meterOverlay = meterOver.get();
    browser = std::make_unique<BrowserComponent> (processor);
    // Runs after all three layers exist, because it reaches into meterMaster, meterOver and the
    // browser's tube meter. The (int) cast truncates toward zero.
    setMeterReference ((int) QM_Plugin_Template::Meter_Scale_Change.load());

    bgLayer->setPaintingIsUnclipped (true);
    topLayer->setPaintingIsUnclipped (true);
    // The order of adding sets the z-order. The browser is added last, so it lies on top and
    // receives the mouse first.
    for (auto* layer :
         { (juce::Component*) bgLayer.get(), (juce::Component*) meterMaster.get(), (juce::Component*) topLayer.get(),
           (juce::Component*) meterOver.get(), (juce::Component*) browser.get() })
        addAndMakeVisible (*layer);

    // 1456 / 832 = 1.75, so the aspect ratio matches the base picture.
    getConstrainer()->setFixedAspectRatio (1.75);
    // For example, a scale of 0.75 gives 1092 x 624.
    setBounds (getX(), getY(), (int) (baseWidth * processor.uiScaleCurrent.load()),
               (int) (baseHeight * processor.uiScaleCurrent.load()));
    // Temporary limits: once started is set, Resize_Func_Set_Limit replaces them with the display
    // class's limits.
    setResizeLimits (400, 300, 3000, 2000);
    // The host may not resize the editor, but a bottom-right corner resizer is added.
    // ResizeLookAndFeel draws that resizer as nothing.
    setResizable (false, true);
    setWantsKeyboardFocus (true);
    // The callback stops the timer, so it runs once, about 5 ms after construction, when the
    // layers are in place.
    startTimer (5);
}

QM_Plugin_Template_Editor::~QM_Plugin_Template_Editor()
{
    stopTimer();
    // Tells the processor that no meters are showing.
    processor.metersActive = 0;
    // Flushes a change that was held back by the settle time. It is skipped for an editor that
    // never painted on a display.
    if ((optionsDirty || optionsWritePending) && openedOnDisplay)
        writeOptions();
    // The layers are destroyed in the reverse of the order they were added, and before the
    // look-and-feel is cleared below. As members they would only be destroyed after this body
    // ends.
    browser.reset();
    meterOver.reset();
    topLayer.reset();
    meterMaster.reset();
    bgLayer.reset();
    // Children and the resizer are gone; the look-and-feel may go now.
    setLookAndFeel (nullptr);
}

juce::Rectangle<int> QM_Plugin_Template_Editor::userArea() const
{
    return Display_Provider::current().userArea (*this);
}

// Writes only uiScaleSaved. A caller that wants the window to follow copies it to uiScaleCurrent
// and calls applySize.
void QM_Plugin_Template_Editor::Resize_Func_Set_Def_Scale()
{
    const auto area = userArea();
    processor.uiScaleSaved = Display_Class::classify (area.getWidth(), area.getHeight()).defaultScale;
}

// Caches the display class's figures, including the default scale that a reset uses. They are
// pushed to the window as limits only after started is set; before that, the constructor's
// 400..3000 x 300..2000 limits hold.
void QM_Plugin_Template_Editor::Resize_Func_Set_Limit()
{
    const auto area = userArea();
    displayHeight = area.getHeight();
    const auto c = Display_Class::classify (area.getWidth(), area.getHeight());
    processor.uiScaleDefault = c.defaultScale;
    minWidth = c.minWidth;
    minHeight = c.minHeight;
    maxWidth = c.maxWidth;
    maxHeight = c.maxHeight;
    displayClass = c.name;
    bottomMargin = c.bottomMargin;
    if (started)
        setResizeLimits ((int) minWidth, (int) minHeight, (int) maxWidth, (int) maxHeight);
}

void QM_Plugin_Template_Editor::applySize()
{
    // The aspect ratio is set again before each resize. Sizes are truncated: for example, a scale
    // of 1.1 gives 1601 x 915.
    const float s = processor.uiScaleCurrent.load();
    getConstrainer()->setFixedAspectRatio (1.75);
    setBounds (getX(), getY(), (int) (baseWidth * s), (int) (baseHeight * s));
}

void QM_Plugin_Template_Editor::resized()
{
    const auto area = userArea();
    lastDisplayWidth = (float) area.getWidth();
    lastDisplayHeight = (float) area.getHeight();
    // Once started, the window width decides the scale: for example, a width of 1092 gives 0.75. A
    // resize caused by a display change keeps the scale that was derived from the display instead.
    if (started && !displayChangeResize)
    {
        float s = (float) getWidth() * inverseBaseWidth;
        // Any width under 146 px gives a scale below 0.1 and falls back to 1.0.
        if (s < 0.1f)
            s = 1.0f;
        processor.uiScaleCurrent = s;
        processor.uiScaleSaved = s;
    }
    All_setTransform2();
    if (browser != nullptr)
        browser->knobMaster->KnobWeight_Change();
    displayChangeResize = false;
    // Every resize, even one that changes nothing, marks the options for a write.
    optionsDirty = true;
}

void QM_Plugin_Template_Editor::visibilityChanged()
{
    if (!isVisible())
        return;
    Resize_Func_Set_Limit();
    // With options loaded, the actual width wins over the stored scale. Truncation alone can
    // trigger it: a saved 1.1 gives width 1601, which maps back to about 1.09958 and replaces both
    // values.
    if (processor.optionsLoaded.load())
    {
        const float s = (float) getWidth() * inverseBaseWidth;
        if (s != processor.uiScaleSaved.load() || s != processor.uiScaleCurrent.load())
        {
            processor.uiScaleSaved = s;
            processor.uiScaleCurrent = s;
            applySize();
            All_setTransform2();
        }
    }
}

void QM_Plugin_Template_Editor::timerCallback()
{
    stopTimer();
    // Each layer's imageCachingSet flag keeps this setup from running twice on the same layer.
    if (!bgLayer->imageCachingSet)
    {
        Layer_Image_Cache::setFor (*bgLayer->backdropImage, true);
        Layer_Image_Cache::setFor (*bgLayer->lineMicPlate, true);
        bgLayer->applyConditionAlpha();
        bgLayer->setFaceCaching (true);
        // The meters repaint through the whole background 30 times a second: one cached picture of the layer makes
        // that one copy instead of a blend per picture. Its children keep their own caches for rebuilding it.
        Layer_Image_Cache::setFor (*bgLayer, true);
        if (auto* cache = dynamic_cast<Layer_Image_Cache*> (bgLayer->getCachedComponentImage()))
            cache->onPaint = [layer = bgLayer.get()] { layer->servePaintRequests(); };
        bgLayer->imageCachingSet = true;
    }
    if (!meterMaster->imageCachingSet)
    {
        Layer_Image_Cache::setFor (*meterMaster->grFace, true);
        meterMaster->imageCachingSet = true;
    }
    if (!topLayer->imageCachingSet)
    {
        Layer_Image_Cache::setFor (*topLayer->topFrameImage, true);
        topLayer->imageCachingSet = true;
    }
    cachePicturesOverMeters();
    // Set before Resize_Func_Set_Limit so that the call applies the display's limits to the
    // window.
    started = true;
    Resize_Func_Set_Limit();
    // From here on, Resize_RealTime_Check compares the display against the size recorded just
    // below.
    displayTracked = true;
    const auto area = userArea();
    lastDisplayWidth = (float) area.getWidth();
    lastDisplayHeight = (float) area.getHeight();
}

void QM_Plugin_Template_Editor::cachePicturesOverMeters()
{
    // The bounds of every meter, in editor coordinates. Children are added unmerged; only
    // intersection tests are done on them.
    juce::RectangleList<int> meterAreas;
    for (auto* layer : { (juce::Component*) meterMaster.get(), (juce::Component*) meterOver.get() })
        for (auto* meter : layer->getChildren())
            meterAreas.addWithoutMerging (getLocalArea (layer, meter->getBounds()));

    auto& panels = *browser->knobMaster;
    // The preamp's Line/Mic plate and its overlay are kept as ready pixels by their panel; the framework's general
    // cache draws them through a clip converted to an edge table on every paint, this one copies rectangles.
    if (panels.knob1Pre != nullptr)
        for (auto* plate : { panels.knob1Pre->lineMicFace.get(), panels.knob1Pre->lineMicOverlay.get() })
            if (plate != nullptr && plate->getCachedComponentImage() != nullptr
                && !Layer_Image_Cache::isCached (*plate))
            {
                plate->setCachedComponentImage (nullptr);
                Layer_Image_Cache::setFor (*plate, true);
            }
    for (auto* panel : { (juce::Component*) panels.knob1Pre.get(), (juce::Component*) panels.knob2Comp.get(),
                         (juce::Component*) panels.knob4Mas.get() })
    {
        // A panel that was not built is skipped.
        if (panel == nullptr)
            continue;
        for (auto* child : panel->getChildren())
        {
            // Only plain pictures, whose look depends on nothing but the picture and their alpha, which the cache
            // follows; one the panel caches itself keeps its own cache.
            auto* picture = dynamic_cast<juce::ImageComponent*> (child);
            if (picture != nullptr && picture->getCachedComponentImage() == nullptr
                && meterAreas.intersectsRectangle (getLocalArea (panel, picture->getBounds())))
                Layer_Image_Cache::setFor (*picture, true);
        }
    }
}

void QM_Plugin_Template_Editor::Resize_RealTime_Check (juce::Graphics&)
{
    // The first start takes the scale of the display the editor shows on; away from any display it takes nothing.
    if (started && openedOnDisplay && !processor.optionsLoaded.load())
    {
        Resize_Func_Set_Def_Scale();
        processor.uiScaleCurrent = processor.uiScaleSaved.load();
        applySize();
        processor.optionsLoaded = true;
    }

    const auto area = userArea();
    // A change in the display's user area, for example after moving to another monitor, sets the
    // default scale and the limits for that display's class. displayChangeResize makes the resized
    // call that follows keep this scale.
    if (displayTracked
        && ((float) area.getWidth() != lastDisplayWidth || (float) area.getHeight() != lastDisplayHeight))
    {
        lastDisplayWidth = (float) area.getWidth();
        lastDisplayHeight = (float) area.getHeight();
        displayChangeResize = true;
        Resize_Func_Set_Def_Scale();
        processor.uiScaleCurrent = processor.uiScaleSaved.load();
        Resize_Func_Set_Limit();
        applySize();
        transformWatch = true;
    }

    if (transformWatch)
    {
        const float r = juce::Component::getApproximateScaleFactorForComponent (this);
        // This equals r != 1. The watch stays on across paints until the component shows a scale
        // factor other than 1, and then recomputes the limits once.
        if (r > 0.0f && 1.0 / (double) r != 1.0)
        {
            Resize_Func_Set_Limit();
            transformWatch = false;
        }
    }
}

void QM_Plugin_Template_Editor::All_setTransform2()
{
    if (browser == nullptr)
        return;
    const float s = processor.uiScaleCurrent.load();
    // Each layer gets the full scaled size at the origin; the layers' own children are positioned
    // by their All_setResize or by the code below.
    const juce::Rectangle<int> full (0, 0, (int) (baseWidth * s), (int) (baseHeight * s));
    for (auto* layer :
         { (juce::Component*) bgLayer.get(), (juce::Component*) topLayer.get(), (juce::Component*) browser.get(),
           (juce::Component*) meterMaster.get(), (juce::Component*) meterOver.get() })
        layer->setBounds (full);
    meterMaster->All_setResize();
    meterOver->All_setResize();

    // Once the browser has painted, a layout change asks paint to hide the layers while the
    // browser's resize cover is showing.
    if (browser->paintedOnce != 0)
        processor.backgroundRefresh = true;

    browser->knobMaster->setBounds (0, 0, browser->getWidth(), browser->getHeight());
    browser->knobMaster->All_setResize();

    for (auto& pane : browser->panes)
    {
        // Panes are laid out in base coordinates at 1456 x 832, and the scale transform scales
        // their position as well. For example, y 110 becomes 55 at a scale of 0.5.
        pane->setBounds (0, 110, 1456, 832);
        pane->All_setTransform();
        pane->setTransform (juce::AffineTransform::scale (s));
    }

    // Places a control given in base coordinates; each edge is multiplied by the scale and
    // truncated.
    auto place = [s] (juce::Component& c, float x, float y, float w, float h)
    { c.setBounds ((int) (x * s), (int) (y * s), (int) (w * s), (int) (h * s)); };

    const auto& opener = browser->lockOpener->button->offImage;
    // The opener's size is half of its image, scaled, plus 1 and then truncated. For example, a 60
    // x 40 image at scale 1 gives 31 x 21. Without a valid image, 1 x 1 is assumed, which gives 1
    // x 1.
    const double ow = opener.isValid() ? opener.getWidth() : 1.0, oh = opener.isValid() ? opener.getHeight() : 1.0;
    browser->lockOpener->setBounds ((int) (828.0f * s), (int) (333.0f * s), (int) (0.5 * (double) s * ow + 1.0),
                                    (int) (0.5 * (double) s * oh + 1.0));
    place (*browser->lockPanel, 870, 153, 150, 350);
    place (*browser->factoryReinstallButton, 878, 471, 140, 20);
    browser->presetNameLabel->setBounds ((int) (632.5f * s + 0.3f), (int) (84.0f * s), (int) (187.0f * s),
                                         (int) (20.0f * s));
    browser->presetNameShadow->setBounds ((int) (634.5f * s + 0.3f), (int) (86.5f * s), (int) (187.0f * s),
                                          (int) (20.0f * s));
    place (*browser->browserButton, 632, 77, 184, 32);
    for (auto* popup : { browser->saveSection.get(), browser->deleteSection.get(), browser->menuSection.get() })
        popup->setBounds (0, 0, browser->getWidth(), browser->getHeight());
    place (*browser->factoryTabButton, 601, 114, 110, 25);
    place (*browser->userTabButton, 736, 114, 110, 25);
    // Four buttons 68 px wide, starting about 71 px apart, all at y 526.
    const float paneX[4] = { 583, 654, 725, 797 };
    juce::Component* paneButtons[4] = { browser->paneSaveButton.get(), browser->paneDeleteButton.get(),
                                        browser->paneImportButton.get(), browser->paneExportButton.get() };
    for (int i = 0; i < 4; ++i)
        place (*paneButtons[i], paneX[i], 526, 68, 24);

    const auto font = QM_Font::Balo().withHeight (14.2f * s).withExtraKerningFactor (0.02f);
    for (auto* label : { browser->presetNameLabel.get(), browser->presetNameShadow.get() })
    {
        // Setting the font only when it differs avoids a repaint of the label on every layout.
        if (label->getFont() != font)
        {
            label->setFont (font);
            label->repaint();
        }
        label->setTransform (juce::AffineTransform::translation (0.0f, 0.6f));
    }
}

void QM_Plugin_Template_Editor::setLayersVisible (bool visible)
{
    // The browser itself stays visible; only its knobMaster is hidden, so whatever else the
    // browser shows remains on screen.
    for (auto* layer :
         { (juce::Component*) bgLayer.get(), (juce::Component*) meterMaster.get(), (juce::Component*) meterOver.get(),
           (juce::Component*) topLayer.get(), (juce::Component*) browser->knobMaster.get() })
        layer->setVisible (visible);
}

void QM_Plugin_Template_Editor::paint (juce::Graphics&)
{
    // Set on every paint, so the processor keeps measuring levels while the editor is painting.
    processor.metersActive = 1;
    // This stays true once it is set. It gates writing the options file and taking the first scale
    // from the display.
    if (!openedOnDisplay)
        openedOnDisplay = Display_Provider::current().showsOnDisplay (*this);
    bgLayer->Image_Load();

    if (processor.conditionUiFlags[0].load())
        bgLayer->setFaceCaching (false);
    bgLayer->applyConditionAlpha();

    // exchange(false) consumes each request, so it is served once even if it was raised again
    // since the last paint.
    if (processor.redMeterRequest.exchange (false))
        meterMaster->set_RED_Image();

    const bool coverRequested = processor.backgroundRefresh.load();
    // While a refresh is requested and the browser shows its resize cover, the layers are hidden.
    // They come back once neither holds. Clearing scaleResetDone lets the next reset set the scale
    // again.
    if (coverRequested && browser->isResizeCoverShowing())
    {
        setLayersVisible (false);
        scaleResetDone = false;
    }
    else if (!coverRequested && !browser->isResizeCoverShowing() && (!bgLayer->isVisible() || !topLayer->isVisible()))
        setLayersVisible (true);

    if (processor.lineMicRepaint.exchange (false))
        bgLayer->Line_Mic_SetUP();
    // Load and show, family 1 then family 2; a request raised twice before this paint is served once.
    if (processor.compMeterRequests[0].exchange (false))
        meterMaster->Set_Comp_Select_For_Meter_Load (1);
    if (processor.compMeterRequests[1].exchange (false))
        meterMaster->Set_Comp_Select_For_Meter_OK (1);
    if (processor.compMeterRequests[2].exchange (false))
        meterMaster->Set_Comp_Select_For_Meter_Load (2);
    if (processor.compMeterRequests[3].exchange (false))
        meterMaster->Set_Comp_Select_For_Meter_OK (2);
    if (processor.lineMicPanelRequest.exchange (false))
        browser->knobMaster->knob1Pre->Line_Mic_SetUP();
}

void QM_Plugin_Template_Editor::paintOverChildren (juce::Graphics& g)
{
    if (processor.debugOverlay.load())
    {
        // The overlay repaints its own box on every paint, so the paint loop keeps running and the
        // frame-rate figures stay current.
        const float s = processor.uiScaleCurrent.load();
        For_Debug_Temp (g);
        const auto box = juce::Rectangle<float> (0.0f, 0.0f, 205.0f * s, 700.0f * s);
        g.setColour (juce::Colours::red.withAlpha ((juce::uint8) 0x66));
        g.fillRect (box);
        const auto area = box.getSmallestIntegerContainer().getIntersection (getLocalBounds());
        if (!area.isEmpty())
            repaint (area);
    }
    // Resize_RealTime_Check runs before Option_func. A reset served there therefore sees the scale
    // and limits that were already brought up to date in the same paint.
    LatestVersionCheckerAndUpdater::serveEditor();
    Resize_RealTime_Check (g);
    Option_func();

    // The first change after a quiet spell is written at once; further changes within optionsSettleMs ride along
    // into one more write when that time is up (a corner drag is two writes, not one per paint).
    const auto now = juce::Time::getMillisecondCounter();
    if (std::exchange (optionsDirty, false))
        optionsWritePending = true;
    if (optionsWritePending && openedOnDisplay)
    {
        // optionsWrites == 0 holds only for this editor's first write. For example, with a write
        // at t=0 and a change at t=50, 50 < 200, so a flush is scheduled after 200 - 50 + 5 = 155
        // ms. Unsigned subtraction keeps the difference correct when the millisecond counter
        // wraps.
        if (optionsWrites == 0 || now - optionsChangedAt >= optionsSettleMs)
            writeOptions();
        else if (!optionsFlushScheduled)
        {
            // Idle meters paint nothing, so the held write does not wait for another paint.
            optionsFlushScheduled = true;
            juce::Timer::callAfterDelay ((int) (optionsSettleMs - (now - optionsChangedAt)) + 5,
                                         [safe = juce::Component::SafePointer<QM_Plugin_Template_Editor> (this)]
                                         {
                                             // The SafePointer becomes null if the editor was
                                             // deleted before the delay ran out.
                                             if (safe == nullptr)
                                                 return;
                                             safe->optionsFlushScheduled = false;
                                             if (safe->optionsWritePending)
                                                 safe->writeOptions();
                                         });
        }
    }
}

void QM_Plugin_Template_Editor::writeOptions()
{
    if (!openedOnDisplay)
        return;
    // The flags are cleared and the settle time starts from this write. A failure is only recorded
    // in lastWriteFailed: the flags stay cleared, so the next write waits for a new change.
    optionsDirty = false;
    optionsWritePending = false;
    optionsChangedAt = juce::Time::getMillisecondCounter();
    ++optionsWrites;
    // The two knob values are written as the menu's knobs hold them: within their range and steps.
    const auto& menu = browser->menu();
    lastWriteFailed = !Options_File::write (processor, SupportPaths::current(),
                                            juce::String (menu.knobWeightKnob->slider->getValue()),
                                            juce::String (menu.meterScaleKnob->slider->getValue()));
}

void QM_Plugin_Template_Editor::setMeterReference (int reference)
{
    // The same reference is applied to all three meters: the main meters, their overlay and the
    // flavor panel's tube meter.
    meterMaster->Set_Mater_Scale (reference);
    meterOver->Set_Mater_Scale (reference);
    browser->knobMaster->flavorPanel->tubeMeter->Set_Mater_Scale (reference);
}

void QM_Plugin_Template_Editor::For_Debug_Temp (juce::Graphics& g)
{
    const float s = processor.uiScaleCurrent.load();
    const double nowMs = juce::Time::getMillisecondCounterHiRes();
    // The frame rate is smoothed exponentially with a weight of 0.08: from 60, a 20 ms interval
    // (50 fps) gives 60 + 0.08 × (50 − 60) = 59.2.
    if (lastPaintMs > 0.0 && nowMs > lastPaintMs)
    {
        const double interval = nowMs - lastPaintMs;
        smoothedFps += 0.08 * (1000.0 / interval - smoothedFps);
        // A ring of the last 30 intervals. For example, 30 intervals summing to 500 ms give an
        // avg30 of 60.
        paintIntervals[(size_t) (paintCount++ % (int) paintIntervals.size())] = interval;
    }
    lastPaintMs = nowMs;
    double sum = 0.0;
    const int n = juce::jmin (paintCount, (int) paintIntervals.size());
    for (int i = 0; i < n; ++i)
        sum += paintIntervals[(size_t) i];
    const double averageFps = sum > 0.0 ? 1000.0 * n / sum : 0.0;

    juce::StringArray lines;
    lines.add (juce::String ("Build ") + __DATE__ + " " + __TIME__);
    lines.add (juce::SystemStats::getJUCEVersion());
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    for (int i = 0; i < displays.size(); ++i)
    {
        const auto& d = displays.getReference (i);
        lines.add ("Display " + juce::String (i) + (d.isMain ? " (main)" : " (Sub)"));
        lines.add ("  total " + d.totalArea.toString());
        lines.add ("  user " + d.userArea.toString());
        lines.add ("  dpi " + juce::String (d.dpi, 1) + " scale " + juce::String (d.scale, 2));
    }
    lines.add ("FPS " + juce::String (smoothedFps, 1) + " avg30 " + juce::String (averageFps, 1));
    lines.add ("CPU kind " + juce::String (processor.cpuKind.load()) + "  host "
               + juce::String (processor.hostClass.load()) + "  "
               + juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType));
    lines.add ("Scale " + juce::String (processor.uiScaleCurrent.load(), 3) + " saved "
               + juce::String (processor.uiScaleSaved.load(), 3));
    const auto area = userArea();
    lines.add ("Class " + displayClass + " " + juce::String (area.getWidth()) + " x "
               + juce::String (area.getHeight()));
    lines.add ("Editor " + juce::String (getWidth()) + " x " + juce::String (getHeight()));
    lines.add ("Limits " + juce::String (minWidth) + " " + juce::String (minHeight) + " " + juce::String (maxWidth)
               + " " + juce::String (maxHeight));
    lines.add ("Latency " + juce::String (processor.getLatencySamples()));
    const auto layout = processor.getBusesLayout();
    lines.add (layout.getMainInputChannelSet().getDescription() + " - "
               + layout.getMainOutputChannelSet().getDescription());
    lines.add (juce::String::formatted ("Main IN : %d", layout.getMainInputChannels()));
    lines.add (juce::String::formatted ("Main Out : %d", layout.getMainOutputChannels()));

    g.setColour (juce::Colours::red);
    g.setFont (juce::Font (14.0f * s));
    // At scale 1 each line is 17 px high, starting 6 px from the top-left corner.
    const int lineHeight = (int) (16.0f * s) + 1;
    for (int i = 0; i < lines.size(); ++i)
        g.drawText (lines[i], (int) (6.0f * s), (int) (6.0f * s) + i * lineHeight, (int) (196.0f * s), lineHeight,
                    juce::Justification::centredLeft, true);
}

void QM_Plugin_Template_Editor::Option_func()
{
    // Each request is read and cleared in one step. Every request served marks the options for a
    // write.
    auto take = [] (bool& flag) { return std::exchange (flag, false); };
    auto& r = optionRequests;
    if (take (r.knobWeight))
    {
        browser->knobMaster->KnobWeight_Change();
        optionsDirty = true;
    }
    if (take (r.meterReference))
    {
        setMeterReference ((int) QM_Plugin_Template::Meter_Scale_Change.load());
        optionsDirty = true;
    }
    if (take (r.clickMode))
        optionsDirty = true;
    if (take (r.animation))
    {
        browser->Set_Anime_OnOff();
        optionsDirty = true;
    }
    if (take (r.compStep))
    {
        browser->knobMaster->knob2Comp->applyStepOption();
        optionsDirty = true;
    }
    if (take (r.preampStep))
    {
        browser->knobMaster->knob1Pre->Step_Preamp_Change();
        optionsDirty = true;
    }
    if (take (r.updateCheck))
        optionsDirty = true;
    if (take (r.reset))
    {
        // The scale is reset only once until paint clears scaleResetDone. A second reset before
        // that resets the other options but leaves the size alone.
        if (!scaleResetDone)
        {
            Resize_Func_Set_Limit();
            processor.uiScaleSaved = processor.uiScaleDefault.load();
            processor.uiScaleCurrent = processor.uiScaleDefault.load();
        }
        // Each static is set before the panel call that applies it, since those calls read the
        // static.
        QM_Plugin_Template::Knob_Weight = 1.0;
        browser->knobMaster->KnobWeight_Change();
        QM_Plugin_Template::Meter_Scale_Change = 0.0f;
        setMeterReference (0);
        QM_Plugin_Template::Def_Anime_Off = false;
        QM_Plugin_Template::Step_Preamp = false;
        browser->knobMaster->knob1Pre->Step_Preamp_Change();
        QM_Plugin_Template::Step_Comp = false;
        browser->knobMaster->knob2Comp->applyStepOption();
        // applySize triggers resized, which, once started, reads the scale back from the truncated
        // width.
        if (!scaleResetDone)
            applySize();
        browser->Set_Anime_OnOff();
        optionsDirty = true;
        scaleResetDone = true;
    }
    // The browser raises this flag itself, outside optionRequests.
    if (std::exchange (browser->lockOpenerClicked, false))
        optionsDirty = true;
    if (take (r.locksChanged))
        optionsDirty = true;
}

void QM_Plugin_Template_Editor::ResizeLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A label counts as invisible only when it is not being edited, its text is empty, and both
    // its background and outline are transparent.
    const bool invisible = !label.isBeingEdited() && label.getText().isEmpty()
                           && label.findColour (juce::Label::backgroundColourId).isTransparent()
                           && label.findColour (juce::Label::outlineColourId).isTransparent();
    if (!invisible)
        LookAndFeel_V4::drawLabel (g, label);
}

bool QM_Plugin_Template_Editor::keyPressed (const juce::KeyPress& key)
{
    // Key handling is left entirely to the browser, which is given the editor as well.
    return browser->keyPressed (key, this);
}
