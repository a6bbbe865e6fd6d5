#include "editor/PluginEditor.h"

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
    setLookAndFeel (&resizeLookAndFeel);

    processor.lineMicPanelRequest = true;
    juce::ImageCache::setCacheTimeout (10000);
    processor.flavorAnimationStarted = false;
    processor.overlayPanelShown = false;

    Options_File::read (processor, SupportPaths::current());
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
    meterMaster = std::make_unique<juce::Component>();
    meterOver = std::make_unique<juce::Component>();
    topLayer = std::make_unique<UI_TopGround> (processor);
    browser = std::make_unique<BrowserComponent> (processor);
    for (auto* layer : { meterMaster.get(), meterOver.get() })
        layer->setInterceptsMouseClicks (false, false);

    bgLayer->setPaintingIsUnclipped (true);
    topLayer->setPaintingIsUnclipped (true);
    for (auto* layer : { (juce::Component*) bgLayer.get(), meterMaster.get(), (juce::Component*) topLayer.get(),
                         meterOver.get(), (juce::Component*) browser.get() })
        addAndMakeVisible (*layer);

    getConstrainer()->setFixedAspectRatio (1.75);
    setBounds (getX(), getY(), (int) (baseWidth * processor.uiScaleCurrent.load()),
               (int) (baseHeight * processor.uiScaleCurrent.load()));
    setResizeLimits (400, 300, 3000, 2000);
    setResizable (false, true);
    setWantsKeyboardFocus (true);
    startTimer (5);
}

QM_Plugin_Template_Editor::~QM_Plugin_Template_Editor()
{
    stopTimer();
    processor.metersActive = 0;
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

void QM_Plugin_Template_Editor::Resize_Func_Set_Def_Scale()
{
    const auto area = userArea();
    processor.uiScaleSaved = Display_Class::classify (area.getWidth(), area.getHeight()).defaultScale;
}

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
    const float s = processor.uiScaleCurrent.load();
    getConstrainer()->setFixedAspectRatio (1.75);
    setBounds (getX(), getY(), (int) (baseWidth * s), (int) (baseHeight * s));
}

void QM_Plugin_Template_Editor::resized()
{
    const auto area = userArea();
    lastDisplayWidth = (float) area.getWidth();
    lastDisplayHeight = (float) area.getHeight();
    if (started && !displayChangeResize)
    {
        float s = (float) getWidth() * inverseBaseWidth;
        if (s < 0.1f)
            s = 1.0f;
        processor.uiScaleCurrent = s;
        processor.uiScaleSaved = s;
    }
    All_setTransform2();
    if (browser != nullptr)
        browser->knobMaster->KnobWeight_Change();
    displayChangeResize = false;
    optionsDirty = true;
}

void QM_Plugin_Template_Editor::visibilityChanged()
{
    if (!isVisible())
        return;
    Resize_Func_Set_Limit();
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
    if (!bgLayer->imageCachingSet)
    {
        bgLayer->backdropImage->setBufferedToImage (true);
        bgLayer->lineMicPlate->setBufferedToImage (true);
        bgLayer->applyConditionAlpha();
        bgLayer->setFaceCaching (true);
        bgLayer->imageCachingSet = true;
    }
    if (!topLayer->imageCachingSet)
    {
        topLayer->topFrameImage->setBufferedToImage (true);
        topLayer->imageCachingSet = true;
    }
    started = true;
    Resize_Func_Set_Limit();
    displayTracked = true;
    const auto area = userArea();
    lastDisplayWidth = (float) area.getWidth();
    lastDisplayHeight = (float) area.getHeight();
}

void QM_Plugin_Template_Editor::Resize_RealTime_Check (juce::Graphics&)
{
    if (started && !processor.optionsLoaded.load())
    {
        Resize_Func_Set_Def_Scale();
        processor.uiScaleCurrent = processor.uiScaleSaved.load();
        applySize();
        processor.optionsLoaded = true;
    }

    const auto area = userArea();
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
    const juce::Rectangle<int> full (0, 0, (int) (baseWidth * s), (int) (baseHeight * s));
    for (auto* layer : { (juce::Component*) bgLayer.get(), (juce::Component*) topLayer.get(),
                         (juce::Component*) browser.get(), meterMaster.get(), meterOver.get() })
        layer->setBounds (full);

    if (browser->paintedOnce != 0)
        processor.backgroundRefresh = true;

    browser->knobMaster->setBounds (0, 0, browser->getWidth(), browser->getHeight());
    browser->knobMaster->All_setResize();

    for (auto& pane : browser->panes)
    {
        pane->setBounds (0, 110, 1456, 832);
        pane->setTransform (juce::AffineTransform::scale (s));
    }

    auto place = [s] (juce::Component& c, float x, float y, float w, float h)
    { c.setBounds ((int) (x * s), (int) (y * s), (int) (w * s), (int) (h * s)); };

    const auto& opener = browser->lockOpener->button->offImage;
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
    const float paneX[4] = { 583, 654, 725, 797 };
    juce::Component* paneButtons[4] = { browser->paneSaveButton.get(), browser->paneDeleteButton.get(),
                                        browser->paneImportButton.get(), browser->paneExportButton.get() };
    for (int i = 0; i < 4; ++i)
        place (*paneButtons[i], paneX[i], 526, 68, 24);

    const auto font = QM_Font::Balo().withHeight (14.2f * s).withExtraKerningFactor (0.02f);
    for (auto* label : { browser->presetNameLabel.get(), browser->presetNameShadow.get() })
    {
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
    for (auto* layer : { (juce::Component*) bgLayer.get(), meterMaster.get(), meterOver.get(),
                         (juce::Component*) topLayer.get(), (juce::Component*) browser->knobMaster.get() })
        layer->setVisible (visible);
}

void QM_Plugin_Template_Editor::paint (juce::Graphics&)
{
    processor.metersActive = 1;
    bgLayer->Image_Load();

    if (processor.conditionUiFlags[0].load())
        bgLayer->setFaceCaching (false);
    bgLayer->applyConditionAlpha();

    // Meter requests: served here; the meters that act on them arrive with their own work.
    processor.redMeterRequest.exchange (false);

    const bool coverRequested = processor.backgroundRefresh.load();
    if (coverRequested && browser->isResizeCoverShowing())
    {
        setLayersVisible (false);
        scaleResetDone = false;
    }
    else if (!coverRequested && !browser->isResizeCoverShowing() && (!bgLayer->isVisible() || !topLayer->isVisible()))
        setLayersVisible (true);

    if (processor.lineMicRepaint.exchange (false))
        bgLayer->Line_Mic_SetUP();
    for (auto& request : processor.compMeterRequests)
        request.exchange (false);
    if (processor.lineMicPanelRequest.exchange (false))
        browser->knobMaster->knob1Pre->Line_Mic_SetUP();
}

void QM_Plugin_Template_Editor::paintOverChildren (juce::Graphics& g)
{
    Resize_RealTime_Check (g);
    LatestVersionCheckerAndUpdater::serveEditor();
    Option_func();
    if (optionsDirty)
        lastWriteFailed = !Options_File::write (processor, SupportPaths::current(),
                                                juce::String (QM_Plugin_Template::Knob_Weight.load()),
                                                juce::String (QM_Plugin_Template::Meter_Scale_Change.load()));
    optionsDirty = false;
}

void QM_Plugin_Template_Editor::Option_func()
{
    auto take = [] (bool& flag) { return std::exchange (flag, false); };
    auto& r = optionRequests;
    if (take (r.knobWeight))
    {
        browser->knobMaster->KnobWeight_Change();
        optionsDirty = true;
    }
    if (take (r.meterReference))
        optionsDirty = true;
    if (take (r.clickMode))
        optionsDirty = true;
    if (take (r.animation))
    {
        browser->Set_Anime_OnOff();
        optionsDirty = true;
    }
    // The knobs that step arrive with their panels; the file records the switches now.
    for (auto* flag : { &r.preampStep, &r.compStep, &r.updateCheck })
        if (take (*flag))
            optionsDirty = true;
    if (take (r.reset))
    {
        if (!scaleResetDone)
        {
            Resize_Func_Set_Limit();
            processor.uiScaleSaved = processor.uiScaleDefault.load();
            processor.uiScaleCurrent = processor.uiScaleDefault.load();
        }
        QM_Plugin_Template::Knob_Weight = 1.0;
        browser->knobMaster->KnobWeight_Change();
        QM_Plugin_Template::Meter_Scale_Change = 0.0f;
        QM_Plugin_Template::Def_Anime_Off = false;
        QM_Plugin_Template::Step_Preamp = false;
        QM_Plugin_Template::Step_Comp = false;
        if (!scaleResetDone)
            applySize();
        browser->Set_Anime_OnOff();
        optionsDirty = true;
        scaleResetDone = true;
    }
    if (std::exchange (browser->lockOpenerClicked, false))
        optionsDirty = true;
    if (take (r.locksChanged))
        optionsDirty = true;
}

bool QM_Plugin_Template_Editor::keyPressed (const juce::KeyPress& key)
{
    return browser->keyPressed (key, this);
}
