// Image buttons: the face and lights of every selection and pressed segment, binding, and light opacity.
#include "Pointer_Fake.h"
#include "processor/PluginProcessor.h"
#include "widgets/Double_Image_Button.h"
#include "widgets/Single_Image_Button.h"
#include "widgets/Triple_Image_Button.h"

#include <gtest/gtest.h>

namespace
{
// Picture n: a 4 x 4 image whose red channel is n, so the face tells which picture shows.
juce::Image picture (int n)
{
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    image.clear (image.getBounds(), juce::Colour ((juce::uint8) n, 0x20, 0x30));
    return image;
}

int pictureShown (const juce::ImageComponent& c)
{
    const auto image = c.getImage();
    return image.isValid() ? image.getPixelAt (1, 1).getRed() : 0;
}

void setToggles (std::initializer_list<juce::ToggleButton*> toggles, std::initializer_list<bool> states)
{
    auto s = states.begin();
    for (auto* t : toggles)
        t->setToggleState (*s++, juce::dontSendNotification);
}
} // namespace

TEST (Double_Image_Button, FaceAndLightsFollowTheToggles)
{
    QM_Plugin_Template processor;
    Double_Image_Button b (processor, "", "", true);
    b.setImage (picture (1), picture (2), picture (3), picture (4), picture (5), picture (6), picture (7), picture (8));
    b.set_Light_Image (picture (21), 1.0f, picture (22), 0.5f);
    const struct
    {
        bool on1, on2;
        int face;
        bool light1, light2;
    } cases[] = { { true, true, 1, true, true },
                  { true, false, 2, true, false },
                  { false, true, 3, false, true },
                  { false, false, 4, false, false } };
    for (const auto& c : cases)
    {
        setToggles ({ b.toggle1.get(), b.toggle2.get() }, { c.on1, c.on2 });
        b.Change_Image();
        EXPECT_EQ (pictureShown (*b.imageComponent), c.face);
        EXPECT_EQ (b.light1->isVisible(), c.light1);
        EXPECT_EQ (b.light2->isVisible(), c.light2);
    }
    EXPECT_EQ (b.light1->getAlpha(), 1.0f);
    EXPECT_NEAR (b.light2->getAlpha(), 0.5f, 1.0f / 255.0f); // kept in eight bits
    // Back to front: lights, picture, toggles.
    EXPECT_EQ (b.getIndexOfChildComponent (b.light1.get()), 0);
    EXPECT_EQ (b.getIndexOfChildComponent (b.imageComponent.get()), 2);
    EXPECT_EQ (b.getIndexOfChildComponent (b.toggle2.get()), 4);
    EXPECT_EQ (b.toggle1->getAlpha(), 0.0f);
    EXPECT_TRUE (b.toggle1->isVisible());
}

TEST (Double_Image_Button, PressedFaceOfEverySelectionAndSegment)
{
    // Pressing a segment shows the pressed picture for the other toggle's state; the release re-picks the face;
    // the lights of the pressed segment go dark while held, and after the release light 1 shows exactly when the first
    // toggle is on, light 2 exactly when it is off.
    const struct
    {
        bool on1, on2;
        int segment; // 1, 2, or 0 for none under the pointer
        int pressedFace;
        bool light1Held, light2Held; // visibility while pressed
        int releasedFace;
        bool light1After, light2After;
    } cases[] = {
        { true, false, 1, 8, false, false, 2, true, false }, // pressing the selected first
        { true, false, 2, 5, true, false, 2, true, false }, // pressing the second while the first is selected
        { false, true, 1, 6, false, true, 3, false, true }, // pressing the first while the second is selected
        { false, true, 2, 7, false, false, 3, false, true }, // pressing the selected second
        { true, true, 1, 6, false, true, 1, true, false },    { true, true, 2, 5, true, false, 1, true, false },
        { false, false, 1, 8, false, false, 4, false, true }, { false, false, 2, 7, false, false, 4, false, true },
        { true, false, 0, 2, true, false, 2, true, false }, // no segment under the pointer: nothing happens
    };
    Pointer_Fake pointer;
    QM_Plugin_Template processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.on1 << c.on2 << " segment " << c.segment);
        Double_Image_Button b (processor, "", "", true);
        b.setImage (picture (1), picture (2), picture (3), picture (4), picture (5), picture (6), picture (7),
                    picture (8));
        setToggles ({ b.toggle1.get(), b.toggle2.get() }, { c.on1, c.on2 });
        b.set_Light_Image (picture (21), 1.0f, picture (22), 1.0f);
        juce::ToggleButton* segment = c.segment == 1 ? b.toggle1.get() : c.segment == 2 ? b.toggle2.get() : nullptr;
        pointer.away();
        if (segment != nullptr)
            pointer.press (*segment);
        else
            pointer.away();
        b.mouseDown (mouseEventOn (segment != nullptr ? static_cast<juce::Component&> (*segment) : b));
        EXPECT_EQ (pictureShown (*b.imageComponent), c.pressedFace);
        EXPECT_EQ (b.light1->isVisible(), c.light1Held);
        EXPECT_EQ (b.light2->isVisible(), c.light2Held);
        EXPECT_EQ (b.pressed, segment != nullptr);
        pointer.release();
        b.mouseUp (mouseEventOn (b));
        EXPECT_EQ (pictureShown (*b.imageComponent), c.releasedFace);
        if (segment != nullptr)
        {
            EXPECT_EQ (b.light1->isVisible(), c.light1After);
            EXPECT_EQ (b.light2->isVisible(), c.light2After);
        }
        EXPECT_FALSE (b.pressed);
        EXPECT_FALSE (b.lightHeld1 || b.lightHeld2);
    }
}

TEST (Triple_Image_Button, FaceOfEverySelectionAndPressedSegment)
{
    Pointer_Fake pointer;
    QM_Plugin_Template processor;
    for (int selected = 0; selected <= 3; ++selected)
        for (int segment = 1; segment <= 3; ++segment)
        {
            SCOPED_TRACE (testing::Message() << "selected " << selected << ", pressing " << segment);
            Triple_Image_Button b (processor);
            b.set_Light_Image (picture (31), 1.0f, picture (32), 1.0f, picture (33), 1.0f);
            b.setImage (picture (1), picture (2), picture (3), picture (4), picture (5), picture (6), picture (7),
                        picture (8), picture (9), picture (10), picture (11), picture (12));
            b.Change_Image();
            setToggles ({ b.toggle1.get(), b.toggle2.get(), b.toggle3.get() },
                        { selected == 1, selected == 2, selected == 3 });
            b.Change_Image();
            // With nothing selected the face stays as it was (here: none yet).
            const int face = selected == 0 ? 0 : selected;
            EXPECT_EQ (pictureShown (*b.imageComponent), face);
            juce::ImageComponent* lights[] = { b.light1.get(), b.light2.get(), b.light3.get() };
            juce::ToggleButton* toggles[] = { b.toggle1.get(), b.toggle2.get(), b.toggle3.get() };
            for (int k = 1; k <= 3 && selected != 0; ++k)
                EXPECT_EQ (lights[k - 1]->isVisible(), k == selected);

            pointer.away();
            pointer.press (*toggles[segment - 1]);
            b.mouseDown (mouseEventOn (*toggles[segment - 1]));
            const int pressedFace = selected == 0 ? face : 4 + 3 * (selected - 1) + (segment - 1);
            EXPECT_EQ (pictureShown (*b.imageComponent), pressedFace);
            EXPECT_FALSE (lights[segment - 1]->isVisible());
            EXPECT_EQ (b.pressed, selected != 0);

            pointer.release();
            b.mouseUp (mouseEventOn (b));
            EXPECT_EQ (pictureShown (*b.imageComponent), face);
            // After a release the selected segment's light shows; with none selected, light 3.
            const int lit = selected == 0 ? 3 : selected;
            for (int k = 1; k <= 3; ++k)
                EXPECT_EQ (lights[k - 1]->isVisible(), k == lit) << "light " << k;
        }
}

TEST (Single_Image_Button, BoundToggleFollowsAndSetsTheParameter)
{
    QM_Plugin_Template processor;
    auto* power = processor.parameterState.getParameter ("Power");
    Single_Image_Button b (processor, "Power");
    ASSERT_NE (b.attachment, nullptr);
    b.setImage (picture (1), picture (2));
    EXPECT_TRUE (b.toggle->getToggleState()); // "Power" starts on
    EXPECT_EQ (pictureShown (*b.imageComponent), 1);

    // The owner listens to the toggle and re-picks the face; automation reaches the toggle through the attachment.
    struct Owner : juce::Button::Listener
    {
        Single_Image_Button& b;
        explicit Owner (Single_Image_Button& button)
            : b (button)
        {
        }
        void buttonClicked (juce::Button*) override { b.Change_Image(); }
    } owner (b);
    b.toggle->addListener (&owner);
    power->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (b.toggle->getToggleState());
    EXPECT_EQ (pictureShown (*b.imageComponent), 2);
    // A click on the toggle sets the parameter.
    b.toggle->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (power->getValue(), 1.0f);
    EXPECT_EQ (pictureShown (*b.imageComponent), 1);
    b.toggle->removeListener (&owner);

    Single_Image_Button loose (processor, "");
    EXPECT_EQ (loose.attachment, nullptr);
    Double_Image_Button selector (processor, "", "Nowhere", false);
    EXPECT_EQ (selector.attachment1, nullptr);
    EXPECT_EQ (selector.attachment2, nullptr);
    EXPECT_EQ (selector.light1, nullptr);
}
