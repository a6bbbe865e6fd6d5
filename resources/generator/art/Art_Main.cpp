// Draws every picture of the editor into a folder, and the contact sheet that shows them all.
//   art_generator <table.tsv> <output folder> <mono font> <label font> <value font>
//   art_generator --contact-sheet <table.tsv> <picture folder> <sheet.png> <label font>
// Generation is skipped when the inputs (this program, the table, the fonts) are those of the last run.
#include "resources/generator/art/Art_Pictures.h"
#include "resources/generator/art/Art_Style.h"
#include "resources/generator/art/Picture_Table.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace
{
using namespace corvex::art;

// Relative arguments resolve against the working directory; getChildFile leaves absolute paths as
// they are.
juce::File argFile (const char* arg)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (arg);
}

juce::String pictureName (int number)
{
    // 7 becomes "007.png"; numbers of 1000 and above get four digits.
    return juce::String (number).paddedLeft ('0', 3) + ".png";
}

// Hashes each file, then hashes those hex digests one per line in order, so changing any file or
// the order of the inputs changes the key.
juce::String inputKey (const juce::Array<juce::File>& inputs)
{
    juce::MemoryOutputStream all;
    for (const auto& f : inputs)
    {
        juce::FileInputStream in (f);
        all << juce::SHA256 (in).toHexString() << "\n";
    }
    return juce::SHA256 (all.getData(), all.getDataSize()).toHexString();
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream bytes;
    juce::PNGImageFormat png;
    if (!png.writeImageToStream (image, bytes))
        return false;
    // Leave an identical file alone so its time stamp does not trigger re-embedding.
    if (file.getSize() == (juce::int64) bytes.getDataSize())
    {
        juce::MemoryBlock old;
        if (file.loadFileAsData (old) && old == bytes.getMemoryBlock())
            return true;
    }
    return file.replaceWithData (bytes.getData(), bytes.getDataSize());
}

int generate (char** argv)
{
    const auto table = argFile (argv[1]);
    const auto folder = argFile (argv[2]);
    const juce::Array<juce::File> fonts { argFile (argv[3]), argFile (argv[4]), argFile (argv[5]) };
    juce::String error;
    // An empty table is treated as an error, reported with readPictureTable's message.
    const auto entries = readPictureTable (table, error);
    if (entries.empty())
    {
        std::fprintf (stderr, "%s: %s\n", argv[1], error.toRawUTF8());
        return 1;
    }
    if (!folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", argv[2]);
        return 1;
    }
    // The executable itself counts as an input, so rebuilding the generator redraws everything.
    juce::Array<juce::File> inputs { juce::File::getSpecialLocation (juce::File::currentExecutableFile), table };
    inputs.addArray (fonts);
    const auto key = inputKey (inputs);
    const auto stamp = folder.getChildFile ("inputs.sha256");
    // Up to date only when the stamp matches and every listed picture exists; one missing file
    // forces a full redraw.
    bool complete = stamp.loadFileAsString() == key;
    for (const auto& e : entries)
        complete = complete && folder.getChildFile (pictureName (e.number)).existsAsFile();
    if (complete)
    {
        // Refreshing the stamp's time even when nothing is drawn makes a file-time comparison
        // against the inputs see it as newer.
        stamp.setLastModificationTime (juce::Time::getCurrentTime());
        std::printf ("pictures are up to date (inputs %s)\n", key.substring (0, 12).toRawUTF8());
        return 0;
    }
    // The stamp is removed before drawing, so a failed or interrupted run leaves none and the next
    // run draws again.
    stamp.deleteFile();

    if (!Fonts::load (fonts[0], fonts[1], fonts[2]))
    {
        std::fprintf (stderr, "cannot read the fonts %s, %s, %s\n", argv[3], argv[4], argv[5]);
        return 1;
    }
    // Handed to the painting code before any worker starts.
    usePictureTable (entries);
    const auto start = juce::Time::getMillisecondCounterHiRes();

    // Largest pictures first, so the threads finish together.
    std::vector<size_t> order (entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort (order.begin(), order.end(),
               [&] (size_t a, size_t b) {
                   return (juce::int64) entries[a].width * entries[a].height
                          > (juce::int64) entries[b].width * entries[b].height;
               });
    // Each worker claims the next index with next++, so each entry is drawn exactly once; any
    // worker may set failed.
    std::atomic<size_t> next { 0 };
    std::atomic<bool> failed { false };
    // hardware_concurrency may return 0; jlimit raises that to 1 and caps the count at 16.
    const unsigned threads = juce::jlimit (1u, 16u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back (
            [&]
            {
                for (size_t i; (i = next++) < order.size();)
                {
                    const auto& e = entries[order[i]];
                    if (!writePng (paintPicture (e), folder.getChildFile (pictureName (e.number))))
                    {
                        std::fprintf (stderr, "cannot write picture %d\n", e.number);
                        failed = true;
                    }
                }
            });
    for (auto& w : workers)
        w.join();
    // On failure the stamp is not written, while pictures already drawn stay on disk.
    if (failed)
        return 1;
    stamp.replaceWithText (key);
    std::printf ("drew %d pictures in %.1f s on %u threads\n", (int) entries.size(),
                 (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0, threads);
    return 0;
}

int contactSheet (char** argv)
{
    juce::String error;
    const auto entries = readPictureTable (argFile (argv[2]), error);
    if (entries.empty())
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }
    const auto folder = argFile (argv[3]);
    // All three font roles get the label font, since the sheet only draws labels.
    if (!Fonts::load (argFile (argv[5]), argFile (argv[5]), argFile (argv[5])))
    {
        std::fprintf (stderr, "cannot read the font %s\n", argv[5]);
        return 1;
    }
    // Twenty 180-pixel columns, each cell with an 18-pixel label strip beneath it.
    const int columns = 20, cell = 180, label = 18;
    const int rows = ((int) entries.size() + columns - 1) / columns;
    juce::Image sheet (juce::Image::ARGB, columns * cell, rows * (cell + label), true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff55575c));
    for (const auto& e : entries)
    {
        // Cells are placed by picture number, not list position: picture 47 goes to column 7, row
        // 2.
        const int col = e.number % columns, row = e.number / columns;
        juce::Rectangle<int> box (col * cell, row * (cell + label), cell, cell + label);
        // Checkerboard shading from column plus row parity.
        g.setColour ((col + row) % 2 ? juce::Colour (0xff5d6065) : juce::Colour (0xff4d4f54));
        g.fillRect (box);
        auto picture = juce::ImageFileFormat::loadFrom (folder.getChildFile (pictureName (e.number)));
        // A missing picture or an unused entry leaves only the cell's background and its label.
        if (picture.isValid() && e.used)
        {
            // A film strip shows its first and last frame side by side.
            if (e.frames > 1)
            {
                // Frames are stacked vertically, so the last frame is the bottom frameHeight rows.
                const int fh = (int) e.frameHeight;
                auto first = picture.getClippedImage ({ 0, 0, picture.getWidth(), fh });
                auto last = picture.getClippedImage ({ 0, picture.getHeight() - fh, picture.getWidth(), fh });
                juce::Image pair (juce::Image::ARGB, picture.getWidth() * 2 + 4, fh, true);
                juce::Graphics pg (pair);
                pg.drawImageAt (first, 0, 0);
                pg.drawImageAt (last, picture.getWidth() + 4, 0);
                picture = pair;
            }
            // Scaled into a 172-pixel square with a 4-pixel margin, centred, keeping its aspect
            // ratio.
            g.drawImageWithin (picture, box.getX() + 4, box.getY() + 4, cell - 8, cell - 8,
                               juce::RectanglePlacement::centred);
        }
        g.setColour (juce::Colours::white);
        g.setFont (Fonts::label (14.0f));
        const auto text = juce::String (e.number)
                          + (e.used ? "  " + juce::String (e.width) + "x" + juce::String (e.height) : " unused");
        g.drawText (text, box.removeFromBottom (label), juce::Justification::centred);
    }
    juce::File out (argFile (argv[4]));
    out.getParentDirectory().createDirectory();
    // Deleted first because a JUCE FileOutputStream on an existing file appends to it.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (sheet, stream) ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    // Both modes take six arguments, so the flag is tested before falling through to generation.
    if (argc == 6 && juce::String (argv[1]) == "--contact-sheet")
        return contactSheet (argv);
    if (argc == 6)
        return generate (argv);
    std::fprintf (stderr,
                  "usage: %s <table.tsv> <output folder> <mono font> <label font> <value font>\n"
                  "       %s --contact-sheet <table.tsv> <picture folder> <sheet.png> <label font>\n",
                  argv[0], argv[0]);
    return 2;
}
