/*
 * Builds and drives the flavour pop-up. Image_Load fetches every picture from Picture_Cache once
 * and sizes the backdrop and glow. Set_Anime_OnOff then parks the tiles, collapsed at one point
 * when animated or in their grid when the animations are off, and derives each tile's fly-out
 * target from those bounds. triggerAnimation opens or closes according to panelOpen, which the
 * caller or the mouse handlers set first. Invisible buttons over the tiles feed clicks through the
 * hidden combo box, paint swaps each tile's picture from flags set by clicks, combo changes and
 * hover, and every position scales by the processor's uiScaleCurrent.
 */
#include "editor/AF_Anime.h"

#include "processor/PluginProcessor.h"
#include "processor/Undo_Step.h"
#include "widgets/Picture_Cache.h"

#include <utility>

namespace
{
// Rows are flavours and columns the five picture kinds in pictureNumber's order; each entry is a
// Picture_Cache id.
constexpr int pictureTable[AF_Anime::numFlavors][5] = {
    { 138, 139, 140, 141, 298 }, { 143, 144, 145, 146, 299 }, { 148, 149, 150, 151, 300 },
    { 153, 154, 155, 156, 301 }, { 159, 159, 160, 161, 302 }, { 163, 164, 165, 166, 303 },
};
// Tiles are added (and so stacked) in this order.
constexpr int stackOrder[AF_Anime::numFlavors] = { 0, 2, 1, 3, 5, 4 };
// Fly-out durations in milliseconds for opening, indexed by flavour.
constexpr int openMs[AF_Anime::numFlavors] = { 130, 135, 130, 150, 220, 150 };
// Closing durations rise by about 25 ms per tile, so the tiles arrive back at the collapse point
// one after another.
constexpr int closeMs[AF_Anime::numFlavors] = { 34, 59, 85, 110, 136, 161 };
// Unscaled design positions of the buttons and, in the grid arrays below, of the static tiles;
// flavour k sits at column k % 3 and row k / 3, so flavour 4 is column 1, row 1.
constexpr float buttonX[3] = { 975.0f, 1111.0f, 1247.0f };
constexpr float buttonY[2] = { 220.0f, 356.0f };
constexpr float gridX[3] = { 968.25f, 1105.0f, 1240.75f };
constexpr float gridY[2] = { 212.25f, 349.0f };

// Animation proxies are snapshots sized for the display they are on; without a display (headless rendering) the
// components themselves move.
bool proxiesAvailable()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// A transparent label used only to catch the mouse; it never takes keyboard focus when clicked.
std::unique_ptr<juce::Label> makeHotArea()
{
    auto label = std::make_unique<juce::Label>();
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setWantsKeyboardFocus (false);
    return label;
}
} // namespace

// Returns 0 for a flavour outside 0..5 or a kind outside 0..4 instead of reading past the table.
int AF_Anime::pictureNumber (int flavor, int kind)
{
    if (flavor < 0 || flavor >= numFlavors || kind < 0 || kind > 4)
        return 0;
    return pictureTable[flavor][kind];
}

// Children are stacked in the order they are added: backdrop and glow at the bottom, then the
// meter, three hot areas, the tiles and buttons in stackOrder, and hotAreaSmall on top of all.
AF_Anime::AF_Anime (QM_Plugin_Template& owner)
    : processor (owner)
{
    flavorBackdrop = std::make_unique<juce::ImageComponent>();
    flavorGlow = std::make_unique<juce::ImageComponent>();
    for (auto* c : { flavorBackdrop.get(), flavorGlow.get() })
    {
        c->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*c);
    }
    tubeMeter = std::make_unique<For_Anime_Meter> (processor);
    addAndMakeVisible (*tubeMeter);

    hotAreaPanel = makeHotArea();
    hotAreaContent = makeHotArea();
    tileShield = makeHotArea();
    hotAreaSmall = makeHotArea();
    // hotAreaSmall is held back so it lies above the tiles and buttons; hotAreaPanel, added first
    // of these, lies under everything but the backdrop, glow and meter.
    for (auto* c : { hotAreaPanel.get(), hotAreaContent.get(), tileShield.get() })
        addAndMakeVisible (*c);

    for (const int k : stackOrder)
    {
        auto& tile = flavorTiles[(size_t) k];
        tile = std::make_unique<juce::ImageComponent>();
        tile->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*tile);

        // Each button is invisible (alpha 0) and ignores clicks until triggerAnimation opens the
        // panel; added right after its tile, it lies over it.
        auto& button = flavorButtons[(size_t) k];
        button = std::make_unique<juce::TextButton>();
        button->setAlpha (0.0f);
        button->setWantsKeyboardFocus (false);
        button->setInterceptsMouseClicks (false, false);
        button->addListener (this);
        button->addMouseListener (this, false);
        addAndMakeVisible (*button);
    }
    addAndMakeVisible (*hotAreaSmall);
    // tileShield gets no mouse listener, so a press landing on it between the buttons does nothing
    // instead of reaching hotAreaContent, whose mouse-down closes the panel.
    for (auto* c : { hotAreaPanel.get(), hotAreaContent.get(), hotAreaSmall.get() })
        c->addMouseListener (this, false);

    // Item ids start at 1, so id = flavour index + 1; without the parameter the combo stays empty
    // and selectedFlavorId keeps its default of 1.
    if (auto* parameter
        = dynamic_cast<juce::AudioParameterChoice*> (processor.parameterState.getParameter ("Analog Flavor")))
    {
        flavorCombo.addItemList (parameter->choices, 1);
        flavorAttachment = std::make_unique<juce::ComboBoxParameterAttachment> (*parameter, flavorCombo);
    }
    flavorCombo.addListener (this);
    if (flavorCombo.getSelectedId() >= 1)
        selectedFlavorId = flavorCombo.getSelectedId();
    // Starting the applied id equal to the selected one means a later notification for the current
    // id is not counted as a newly applied flavour.
    appliedFlavorId = selectedFlavorId;
}

AF_Anime::~AF_Anime()
{
    // Animations are stopped first, without moving components to their final positions, before any
    // listener or child goes away.
    animator.cancelAllAnimations (false);
    flavorCombo.removeListener (this);
    flavorAttachment.reset();
    for (auto* c : { hotAreaPanel.get(), hotAreaContent.get(), hotAreaSmall.get() })
        c->removeMouseListener (this);
    for (auto& button : flavorButtons)
        button->removeMouseListener (this);
}

void AF_Anime::setPicture (juce::ImageComponent& c, const juce::Image& picture)
{
    // Sets the image only when the picture or its placement differs, since paint calls this on
    // every pass, mostly for tiles that have not changed.
    if (c.getImage() != picture || c.getImagePlacement() != juce::RectanglePlacement::stretchToFit)
        c.setImage (picture, juce::RectanglePlacement::stretchToFit);
}

void AF_Anime::Image_Load()
{
    // Pictures and sizes are fetched on the first call only; later calls just re-place the
    // backdrop and glow for the current scale and re-park the tiles.
    if (!imagesLoaded)
    {
        for (int k = 0; k < numFlavors; ++k)
        {
            auto& p = pictures[(size_t) k];
            p.small = Picture_Cache::get (pictureNumber (k, 0));
            p.normal = Picture_Cache::get (pictureNumber (k, 1));
            p.selected = Picture_Cache::get (pictureNumber (k, 2));
            p.hover = Picture_Cache::get (pictureNumber (k, 3));
            p.glow = Picture_Cache::get (pictureNumber (k, 4));
        }
        for (int m = 0; m < 3; ++m)
            backdrops[(size_t) m] = Picture_Cache::get (295 + m);
        const auto& normal = pictures[0].normal;
        // Each size keeps its default when its picture is missing.
        if (normal.isValid())
            halfTileSize = { (int) (0.5 * normal.getWidth()), (int) (0.5 * normal.getHeight()) };
        if (pictures[0].glow.isValid())
            glowSize = { pictures[0].glow.getWidth(), pictures[0].glow.getHeight() };
        if (backdrops[0].isValid())
            backdropSize = { backdrops[0].getWidth(), backdrops[0].getHeight() };
    }
    const double s = (double) processor.uiScaleCurrent.load();
    // Adding 1 before truncating keeps each size at least the scaled size: the default 556 x 391
    // backdrop at scale 1 gives 445 x 313, and the 388 x 248 glow gives 160 x 102.
    flavorBackdrop->setBounds ((int) (948.0 * s), (int) (178.0 * s), (int) (backdropSize.x * 0.8 * s + 1.0),
                               (int) (backdropSize.y * 0.8 * s + 1.0));
    flavorGlow->setBounds ((int) (1091.0 * s), (int) (296.0 * s), (int) (glowSize.x * 0.41 * s + 1.0),
                           (int) (glowSize.y * 0.41 * s + 1.0));
    Set_Anime_OnOff();
    imagesLoaded = true;
}

void AF_Anime::Set_Anime_OnOff()
{
    const double s = (double) processor.uiScaleCurrent.load();
    collapsePoint = { (int) (1106.0 * s), (int) (352.0 * s) };
    // Tile size is half a picture plus 14, scaled by 0.8; the default half size 30 x 100 at scale
    // 1 gives 35 x 91. Needs Image_Load's halfTileSize first.
    const int w = (int) ((halfTileSize.x + 14) * 0.8 * s), h = (int) ((halfTileSize.y + 14) * 0.8 * s);

    // With animations on, tiles wait invisible at the collapse point and the backdrop, glow and
    // meter wait transparent for triggerAnimation; otherwise all are shown at full alpha in the
    // grid and staticRefresh makes the next paint set every tile's picture.
    if (!QM_Plugin_Template::Def_Anime_Off.load())
    {
        for (juce::Component* c : { (juce::Component*) flavorGlow.get(), (juce::Component*) flavorBackdrop.get(),
                                    (juce::Component*) tubeMeter.get() })
            c->setAlpha (0.0f);
        for (auto& tile : flavorTiles)
        {
            tile->setAlpha (0.0f);
            tile->setBounds (collapsePoint.x, collapsePoint.y, w, h);
        }
    }
    else
    {
        staticRefresh = true;
        for (juce::Component* c : { (juce::Component*) flavorBackdrop.get(), (juce::Component*) flavorGlow.get(),
                                    (juce::Component*) tubeMeter.get() })
        {
            c->setAlpha (1.0f);
            c->setVisible (true);
        }
        for (int k = 0; k < numFlavors; ++k)
        {
            auto& tile = *flavorTiles[(size_t) k];
            tile.setAlpha (1.0f);
            tile.setVisible (true);
            tile.setBounds ((int) (gridX[k % 3] * s), (int) (gridY[k / 3] * s), w, h);
        }
    }

    // Targets are offsets from the tiles' current bounds. With animations on every tile starts at
    // collapsePoint, so at scale 1 (d = -136, e = 135 after truncation) tile 0 goes from (1106,
    // 352) to (970, 216) and tile 2 to (1241, 216). Tile 4 takes tile 5's bounds and tile 5 takes
    // tile 4's shifted right.
    const int d = (int) (-136.75 * s), e = (int) (135.75 * s);
    const auto bounds = [this] (int k) { return flavorTiles[(size_t) k]->getBounds(); };
    tileTargets[0] = bounds (0).translated (d, d);
    tileTargets[1] = bounds (1).translated (0, d);
    tileTargets[2] = bounds (2).translated (e, d);
    tileTargets[3] = bounds (3).translated (d, 0);
    tileTargets[4] = bounds (5);
    tileTargets[5] = bounds (4).translated (e, 0);
}

void AF_Anime::Image_Repaint()
{
    flavorGlow->repaint();
    for (auto& tile : flavorTiles)
        tile->repaint();
}

void AF_Anime::showBackdropForModel()
{
    // Only models 0..2 have a backdrop; any other value leaves the current picture. The cache is
    // asked directly while Image_Load has not yet stored a valid one.
    const int model = processor.eqModel.load();
    if (model >= 0 && model <= 2)
        setPicture (*flavorBackdrop,
                    backdrops[(size_t) model].isValid() ? backdrops[(size_t) model] : Picture_Cache::get (295 + model));
}

void AF_Anime::triggerAnimation()
{
    const bool animated = !QM_Plugin_Template::Def_Anime_Off.load();
    showBackdropForModel();

    if (panelOpen)
    {
        processor.flavorAnimationStarted = true;
        for (auto& button : flavorButtons)
            button->setInterceptsMouseClicks (true, false);
        if (animated)
        {
            for (int k = 0; k < numFlavors; ++k)
                setPicture (*flavorTiles[(size_t) k], pictures[(size_t) k].small);
            // Tiles fly out showing their small pictures; marking every tile for refresh makes the
            // next paint switch each to its normal or selected picture.
            tileRefresh.fill (true);
            const std::pair<juce::Component*, int> fades[]
                = { { flavorBackdrop.get(), 150 }, { tubeMeter.get(), 50 }, { flavorGlow.get(), 50 } };
            for (const auto& [c, ms] : fades)
            {
                // Only a component not already fully shown is reset to transparent and faded in;
                // one at full alpha is left as it is.
                if (!c->isVisible() || c->getAlpha() < 1.0f)
                {
                    c->setAlpha (0.0f);
                    c->setVisible (true);
                    animator.animateComponent (c, c->getBounds(), 1.0f, ms, false, 1.0, 0.0);
                }
            }
            // The last two arguments start each move at full speed and slow it to a stop; openMs
            // gives each tile its own duration.
            for (int k = 0; k < numFlavors; ++k)
                animator.animateComponent (flavorTiles[(size_t) k].get(), tileTargets[(size_t) k], 1.0f, openMs[k],
                                           proxiesAvailable(), 1.0, 0.0);
        }
        // The meter's 75 ms timer runs only while the panel is open, animated or not; every close
        // path stops it.
        tubeMeter->startTimer (75);
        return;
    }

    processor.flavorAnimationStarted = false;
    processor.overlayPanelShown = false;
    for (auto& button : flavorButtons)
        button->setInterceptsMouseClicks (false, false);
    // With animations off the whole pop-up hides at once; otherwise it stays visible until paint
    // sees the close has finished.
    if (!animated)
    {
        if (isVisible())
            setVisible (false);
    }
    else
    {
        for (int k = 0; k < numFlavors; ++k)
            setPicture (*flavorTiles[(size_t) k], pictures[(size_t) k].small);
        // Clearing the refresh flags keeps paint from swapping the shrinking tiles back to their
        // full pictures.
        tileRefresh.fill (false);
        for (juce::Component* c : { (juce::Component*) flavorBackdrop.get(), (juce::Component*) tubeMeter.get(),
                                    (juce::Component*) flavorGlow.get() })
        {
            // A component not on screen skips the fade and goes transparent at once. With proxies
            // the real component is hidden and its snapshot fades in its place; without them it
            // stays visible and fades itself.
            if (c->isShowing())
                animator.animateComponent (c, c->getBounds(), 0.0f, 120, proxiesAvailable(), 1.0, 0.0);
            else
                c->setAlpha (0.0f);
            if (proxiesAvailable())
                c->setVisible (false);
        }
        const double s = (double) processor.uiScaleCurrent.load();
        // Tiles shrink into a 90 x 90 square (scaled) at collapsePoint, each over its own closeMs
        // duration.
        const juce::Rectangle<int> collapsed (collapsePoint.x, collapsePoint.y, (int) (90.0 * s), (int) (90.0 * s));
        for (int k = 0; k < numFlavors; ++k)
            animator.animateComponent (flavorTiles[(size_t) k].get(), collapsed, 0.0f, closeMs[k], proxiesAvailable(),
                                       1.0, 0.0);
    }
    tubeMeter->stopTimer();
}

int AF_Anime::buttonIndex (const juce::Button* b) const
{
    // Linear search over the six buttons; -1 for any button not among them, which buttonClicked
    // ignores.
    for (int k = 0; k < numFlavors; ++k)
        if (flavorButtons[(size_t) k].get() == b)
            return k;
    return -1;
}

void AF_Anime::buttonClicked (juce::Button* b)
{
    const int k = buttonIndex (b);
    if (k < 0)
        return;
    // selectedPending makes the next paint show this tile's selected picture and glow, even when
    // the flavour was already selected and nothing else changes.
    refreshAllTiles = true;
    tileStates[(size_t) k].selectedPending = true;
    if (selectedFlavorId != k + 1)
    {
        // One undo step; the attachment sets the parameter when the notification arrives.
        Undo_Step::begin (processor);
        // clickSelectionPending marks the coming notification as a click's, so comboBoxChanged
        // raises flavorApplied; selectedFlavorId is updated now, so that notification finds it
        // equal and skips a second tile refresh.
        clickSelectionPending = true;
        flavorCombo.setSelectedId (k + 1, juce::sendNotificationAsync);
        selectedFlavorId = k + 1;
    }
    Image_Repaint();
    flavorClicked = true;
}

void AF_Anime::comboBoxChanged (juce::ComboBox*)
{
    // Reads the combo's own id each time: a click and a parameter change (automation, preset, undo) both end here.
    const int id = flavorCombo.getSelectedId();
    // Id 0 (nothing selected) and any id above six are ignored.
    if (id < 1 || id > numFlavors)
        return;
    if (id != selectedFlavorId)
    {
        selectedFlavorId = id;
        refreshAllTiles = true;
        Image_Repaint();
    }
    // Example: with flavour 1 applied, a click on tile 3 sets selectedFlavorId to 3 at once; the
    // later notification finds 3 already selected, moves appliedFlavorId from 1 to 3 and sets
    // flavorApplied. Automation to 5 takes both branches but leaves flavorApplied alone.
    if (id != appliedFlavorId)
    {
        appliedFlavorId = id;
        if (clickSelectionPending)
            flavorApplied = true;
    }
    clickSelectionPending = false;
}

void AF_Anime::visibilityChanged()
{
    // Whatever hid the pop-up, the overlay flag is cleared and the meter stops; the selection is
    // re-read from the combo on every change of visibility.
    if (!isVisible())
    {
        processor.overlayPanelShown = false;
        tubeMeter->stopTimer();
    }
    if (const int id = flavorCombo.getSelectedId(); id >= 1 && id <= numFlavors)
        selectedFlavorId = id;
}

void AF_Anime::mouseEnter (const juce::MouseEvent& e)
{
    // hotAreaPanel fills the pop-up under the other hot areas and tiles, so an enter from it means
    // the pointer reached the uncovered margin; isMouseOver confirms it is still there.
    if (panelOpen && e.eventComponent == hotAreaPanel.get() && hotAreaPanel->isMouseOver())
    {
        panelOpen = false;
        triggerAnimation();
    }
}

void AF_Anime::mouseDown (const juce::MouseEvent& e)
{
    // A press on the content area outside the tile shield and buttons, or on the small area above
    // the tiles, closes the panel.
    if (panelOpen && (e.eventComponent == hotAreaContent.get() || e.eventComponent == hotAreaSmall.get()))
    {
        panelOpen = false;
        triggerAnimation();
    }
}

void AF_Anime::mouseUp (const juce::MouseEvent&)
{
    // With Material_SingleClick set, any mouse-up reported to this listener closes the open panel,
    // including one from a flavour button or a hot area.
    if (panelOpen && QM_Plugin_Template::Material_SingleClick.load())
    {
        panelOpen = false;
        triggerAnimation();
    }
}

void AF_Anime::mouseDoubleClick (const juce::MouseEvent&)
{
    // Any double-click reported to this listener closes the open panel.
    if (panelOpen)
    {
        panelOpen = false;
        triggerAnimation();
    }
}

void AF_Anime::resized()
{
    const double s = (double) processor.uiScaleCurrent.load();
    auto place = [s] (juce::Component& c, double x, double y, double w, double h)
    { c.setBounds ((int) (x * s), (int) (y * s), (int) (w * s), (int) (h * s)); };
    // hotAreaPanel takes the whole pop-up; the rest use unscaled design coordinates times the UI
    // scale, the buttons on the same 3 x 2 grid as buttonX and buttonY.
    hotAreaPanel->setBounds (getLocalBounds());
    place (*hotAreaContent, 944, 187, 452, 310);
    place (*hotAreaSmall, 1108, 333, 128, 26);
    place (*tileShield, 980, 230, 382, 220);
    place (*tubeMeter, 1210, 180, 180, 310);
    // The tubes are laid out only after the meter has its new bounds.
    tubeMeter->layoutTubes();
    for (int k = 0; k < numFlavors; ++k)
        place (*flavorButtons[(size_t) k], buttonX[k % 3], buttonY[k / 3], 122, 113);
}

void AF_Anime::paint (juce::Graphics&)
{
    const bool staticGrid = QM_Plugin_Template::Def_Anime_Off.load();
    for (int k = 0; k < numFlavors; ++k)
    {
        auto& tile = *flavorTiles[(size_t) k];
        const auto& p = pictures[(size_t) k];
        auto& state = tileStates[(size_t) k];
        const bool selected = k + 1 == selectedFlavorId;
        // A tile's picture is reset to normal or selected when that tile is marked, when all are
        // marked, or once after the static grid is laid out; the glow follows the selected tile.
        if (tileRefresh[(size_t) k] || refreshAllTiles || (staticGrid && staticRefresh))
        {
            setPicture (tile, selected ? p.selected : p.normal);
            if (selected)
                setPicture (*flavorGlow, p.glow);
            tileRefresh[(size_t) k] = false;
        }
        if (selected)
        {
            // std::exchange reads and clears the flag together, so a click's selected picture and
            // glow are set once.
            if (std::exchange (state.selectedPending, false))
            {
                setPicture (tile, p.selected);
                setPicture (*flavorGlow, p.glow);
            }
        }
        else
        {
            // Hover is polled on each paint: the two armed flags alternate, so the hover picture
            // is set once on entering and the normal one once on leaving. Both start armed, so the
            // first paint with the pointer away sets the normal picture.
            const bool over = flavorButtons[(size_t) k]->isMouseOver();
            if (over && state.hoverEnterArmed)
            {
                setPicture (tile, p.hover);
                state.hoverEnterArmed = false;
                state.hoverExitArmed = true;
            }
            else if (!over && state.hoverExitArmed)
            {
                setPicture (tile, p.normal);
                state.hoverEnterArmed = true;
                state.hoverExitArmed = false;
            }
        }
    }
    // After a static layout the glow and tiles get one more repaint; clearing both flags makes
    // each refresh happen once.
    if (staticRefresh)
        Image_Repaint();
    staticRefresh = false;
    refreshAllTiles = false;

    // The close has ended once nothing moves and the backdrop has faded out.
    if (!panelOpen && !animator.isAnimating() && flavorBackdrop->getAlpha() == 0.0f && isVisible())
        setVisible (false);
}
