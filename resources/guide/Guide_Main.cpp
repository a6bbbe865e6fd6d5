// Writes the English and Japanese user guides as PDF files from their text sources, and packs both into the archive
// the plug-in embeds. Usage: corvex_guide_generator <guide_en.txt> <guide_ja.txt> <output folder>
//
// Source format, one block per line group: "# " title, "## " section, "- " bullet, "| a | b | c" table row (the
// first row of a table is its header), "[signal-flow] routing note | meter note" the drawn signal-flow diagram,
// "[screenshot]" the editor's picture, "[page]" a page break, any
// other line a paragraph (consecutive lines join). Text may use Pango markup (<b>, <i>) and <br/> for a line break.
// With "--preview <folder> <guide_en.txt> <guide_ja.txt> <editor.png>" the first two pages of each guide are drawn as
// PNG pictures into the folder instead, for looking at.
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace
{
// A4 page in PDF points with a 56-point margin on each side, so contentW, the text width every
// block wraps to, is 483 points.
constexpr double pageW = 595.0, pageH = 842.0, margin = 56.0, contentW = pageW - 2 * margin;

// One parsed element of the source; `header` only means something for table rows, where it marks
// the first row of a consecutive run.
struct Block
{
    enum Kind
    {
        title,
        section,
        paragraph,
        bullet,
        row,
        diagram,
        screenshot,
        page
    } kind;
    juce::String text;
    bool header = false;
};

// Turns source lines into blocks in order. An empty line adds an empty paragraph, which ends any
// table and stops the next text line from joining the paragraph before it; the writer skips empty
// paragraphs. A plain line appends to the last block when that is a non-empty paragraph, so the
// lines "a" and "b" become "a b".
std::vector<Block> parse (const juce::StringArray& lines)
{
    std::vector<Block> blocks;
    bool previousRow = false;
    for (const auto& raw : lines)
    {
        // Only trailing whitespace is trimmed, so an indented line never matches a marker such as
        // "# " and becomes paragraph text.
        const auto line = raw.trimEnd();
        if (line.isEmpty())
        {
            previousRow = false;
            blocks.push_back ({ Block::paragraph, {} });
            continue;
        }
        if (line.startsWith ("## "))
            blocks.push_back ({ Block::section, line.substring (3) });
        else if (line.startsWith ("# "))
            blocks.push_back ({ Block::title, line.substring (2) });
        else if (line.startsWith ("- "))
            blocks.push_back ({ Block::bullet, line.substring (2) });
        else if (line.startsWith ("|"))
        {
            // A row is a header when the line before it was not a row; the leading "|" is dropped
            // and rowBlock splits the rest. The continue skips the reset below, so the next row
            // sees previousRow still true.
            blocks.push_back ({ Block::row, line.substring (1), !previousRow });
            previousRow = true;
            continue;
        }
        else if (line.startsWith ("[signal-flow]"))
            blocks.push_back ({ Block::diagram, line.fromFirstOccurrenceOf ("]", false, false).trim() });
        else if (line == "[screenshot]")
            blocks.push_back ({ Block::screenshot, {} });
        else if (line == "[page]")
            blocks.push_back ({ Block::page, {} });
        else if (!blocks.empty() && blocks.back().kind == Block::paragraph && blocks.back().text.isNotEmpty())
            blocks.back().text << " " << line;
        else
            blocks.push_back ({ Block::paragraph, line });
        // Any other block ends the table, so a later row starts a new table with its own header.
        previousRow = false;
    }
    return blocks;
}

// Lays blocks onto pages top to bottom with one cursor, y. Each block measures itself, calls
// ensure to break the page if it would run into the footer zone, draws at y and advances y.
// startPage fills the page white and finishPage adds the footer; the destructor finishes the last
// page, so the output is complete only once the Writer is destroyed.
class Writer
{
public:
    Writer (const juce::File& file, const juce::String& family, const juce::String& footer, const juce::File& preview)
        : fontFamily (family)
        , footerText (footer)
        , previewBase (preview)
    {
        // A non-empty preview base switches to a raster surface at twice the page size, scaled by
        // 2 so all drawing still uses point coordinates; finished pages are then saved as PNG
        // files instead of PDF pages.
        if (previewBase != juce::File())
        {
            surface = cairo_image_surface_create (CAIRO_FORMAT_RGB24, (int) pageW * 2, (int) pageH * 2);
            cr = cairo_create (surface);
            cairo_scale (cr, 2.0, 2.0);
            startPage();
            return;
        }
        // PDF mode: one surface for the whole document, and every cairo_show_page in finishPage
        // appends a page.
        surface = cairo_pdf_surface_create (file.getFullPathName().toRawUTF8(), pageW, pageH);
        cairo_pdf_surface_set_metadata (surface, CAIRO_PDF_METADATA_TITLE, footer.toRawUTF8());
        cairo_pdf_surface_set_metadata (surface, CAIRO_PDF_METADATA_CREATOR, "Corvex Channel guide generator");
        // Fixed dates keep the output byte-identical from one build to the next.
        cairo_pdf_surface_set_metadata (surface, CAIRO_PDF_METADATA_CREATE_DATE, "2026-01-01T00:00:00Z");
        cr = cairo_create (surface);
        startPage();
    }

    // The last page's footer must be drawn before the context is destroyed, and
    // cairo_surface_finish completes the PDF file, so this order is needed for a readable
    // document.
    ~Writer()
    {
        finishPage();
        cairo_destroy (cr);
        if (previewBase == juce::File())
            cairo_surface_finish (surface);
        cairo_surface_destroy (surface);
    }

    // Blocks are drawn in source order; a row needs its index because the next block's kind
    // decides whether it ends its table.
    void write (const std::vector<Block>& blocks)
    {
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            const auto& b = blocks[i];
            switch (b.kind)
            {
            case Block::title:
                titleBlock (b.text);
                break;
            case Block::section:
                sectionBlock (b.text);
                break;
            case Block::paragraph:
                if (b.text.isNotEmpty())
                    textBlock (b.text, 10.5, 0.0, 6.0);
                break;
            case Block::bullet:
                bulletBlock (b.text);
                break;
            case Block::row:
                // `last` is true at the end of the vector or when the next block is not a row,
                // which adds 10 points of space under the table.
                rowBlock (b.text, b.header, i + 1 >= blocks.size() || blocks[i + 1].kind != Block::row);
                break;
            case Block::diagram:
                diagramBlock (b.text);
                break;
            case Block::screenshot:
                screenshotBlock();
                break;
            case Block::page:
                newPage();
                break;
            }
        }
    }

private:
    // Builds a layout on the current context: family from the constructor, absolute size in points
    // times PANGO_SCALE, wrapping at width on word or character boundaries, 1.25 line spacing.
    // <br/> becomes a newline first. The markup is checked with pango_parse_markup, and a bad tag
    // prints the text and marks the whole run failed. The caller owns the layout and must
    // g_object_unref it.
    PangoLayout* layoutFor (const juce::String& markup, double size, double width, bool bold = false)
    {
        auto* layout = pango_cairo_create_layout (cr);
        auto* font = pango_font_description_new();
        pango_font_description_set_family (font, fontFamily.toRawUTF8());
        pango_font_description_set_absolute_size (font, size * PANGO_SCALE);
        pango_font_description_set_weight (font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description (layout, font);
        pango_font_description_free (font);
        pango_layout_set_width (layout, (int) (width * PANGO_SCALE));
        pango_layout_set_wrap (layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_line_spacing (layout, 1.25f);
        const auto text = markup.replace ("<br/>", "\n");
        if (!pango_parse_markup (text.toRawUTF8(), -1, 0, nullptr, nullptr, nullptr, nullptr))
        {
            std::fprintf (stderr, "bad markup: %s\n", text.toRawUTF8());
            failed = true;
        }
        pango_layout_set_markup (layout, text.toRawUTF8(), -1);
        return layout;
    }

    // Pango reports sizes in PANGO_SCALE units, so the height is divided back into points.
    double heightOf (PangoLayout* layout)
    {
        int w = 0, h = 0;
        pango_layout_get_size (layout, &w, &h);
        return (double) h / PANGO_SCALE;
    }

    // Breaks the page when a block would end below 842 - 56 - 20 = 766 points, keeping clear of
    // the footer drawn at pageH - margin + 12. It breaks at most once and never splits a block.
    void ensure (double height)
    {
        if (y + height > pageH - margin - 20)
            newPage();
    }

    // Pango draws the layout with its top-left at the current point, so callers set y to the
    // block's top before calling.
    void draw (PangoLayout* layout, double x, double r, double g, double b)
    {
        cairo_set_source_rgb (cr, r, g, b);
        cairo_move_to (cr, x, y);
        pango_cairo_show_layout (cr, layout);
    }

    // Sets y absolutely to 60 for the title and then 180 below the dark band and its 4-point
    // orange rule, rather than advancing from the current cursor.
    void titleBlock (const juce::String& text)
    {
        // The cover band.
        cairo_set_source_rgb (cr, 0.07, 0.09, 0.11);
        cairo_rectangle (cr, 0, 0, pageW, 150);
        cairo_fill (cr);
        cairo_set_source_rgb (cr, 0.95, 0.55, 0.12);
        cairo_rectangle (cr, 0, 150, pageW, 4);
        cairo_fill (cr);
        auto* layout = layoutFor (text, 28, contentW, true);
        y = 60;
        draw (layout, margin, 1, 1, 1);
        g_object_unref (layout);
        y = 180;
    }

    // ensure asks for the heading's height plus 180 points, so a heading near the page foot moves
    // to the next page along with the start of its section. Then come 10 points above, the
    // heading, 3 points, a 40 by 2 orange rule, and 10 points below.
    void sectionBlock (const juce::String& text)
    {
        auto* layout = layoutFor (text, 15, contentW, true);
        const double h = heightOf (layout);
        // A heading keeps the start of its section with it (a few lines, a diagram or the window's picture).
        ensure (h + 180);
        y += 10;
        draw (layout, margin, 0.07, 0.09, 0.11);
        y += h + 3;
        cairo_set_source_rgb (cr, 0.95, 0.55, 0.12);
        cairo_rectangle (cr, margin, y, 40, 2);
        cairo_fill (cr);
        y += 10;
        g_object_unref (layout);
    }

    // Used for paragraphs at 10.5 points with 6 points after; indent narrows the wrap width and
    // shifts x by the same amount.
    void textBlock (const juce::String& text, double size, double indent, double after)
    {
        auto* layout = layoutFor (text, size, contentW - indent);
        const double h = heightOf (layout);
        ensure (h);
        draw (layout, margin + indent, 0.12, 0.12, 0.12);
        y += h + after;
        g_object_unref (layout);
    }

    // The text wraps 16 points in from the margin; the dot of radius 2.2 sits at y + 7.5, about
    // the middle of the first 10.5-point line.
    void bulletBlock (const juce::String& text)
    {
        auto* layout = layoutFor (text, 10.5, contentW - 16);
        const double h = heightOf (layout);
        ensure (h);
        cairo_set_source_rgb (cr, 0.95, 0.55, 0.12);
        cairo_arc (cr, margin + 5, y + 7.5, 2.2, 0, 2 * 3.14159265);
        cairo_fill (cr);
        draw (layout, margin + 16, 0.12, 0.12, 0.12);
        y += h + 3;
        g_object_unref (layout);
    }

    // Splits on "|", trims the cells and drops empty ones, so "| a | b |" gives two cells and a
    // row with no text draws nothing.
    void rowBlock (const juce::String& text, bool header, bool last)
    {
        juce::StringArray cells;
        cells.addTokens (text, "|", "");
        cells.trim();
        cells.removeEmptyStrings();
        if (cells.isEmpty())
            return;
        // First column narrow, the rest share the width.
        std::vector<double> widths;
        // With three or more cells the first two get 24% each and the rest share 52%; otherwise
        // the first gets 30% and any others share 70%. With four cells on 483 points: 115.92,
        // 115.92, then 125.58 each.
        if (cells.size() > 2)
        {
            widths = { contentW * 0.24, contentW * 0.24 };
            for (int i = 2; i < cells.size(); ++i)
                widths.push_back (contentW * 0.52 / (cells.size() - 2));
        }
        else
        {
            widths.push_back (contentW * 0.3);
            for (int i = 1; i < cells.size(); ++i)
                widths.push_back (contentW * 0.7 / (cells.size() - 1));
        }
        std::vector<PangoLayout*> layouts;
        double h = 0;
        // Every cell is laid out first, wrapped 10 points inside its column, so the row height is
        // the tallest cell plus 8 points (4 above, 4 below) before anything is drawn.
        for (int i = 0; i < cells.size(); ++i)
        {
            layouts.push_back (layoutFor (cells[i], 9.5, widths[(size_t) i] - 10, header));
            h = std::max (h, heightOf (layouts.back()));
        }
        h += 8;
        ensure (h);
        // Header rows are dark with white bold text and reset the stripe counter; body rows
        // alternate the red channel between 0.92 and 0.96 through rowIndex, so the first body row
        // after a header gets 0.92.
        if (header)
            cairo_set_source_rgb (cr, 0.16, 0.19, 0.22);
        else
            cairo_set_source_rgb (cr, (rowIndex++ % 2) ? 0.96 : 0.92, 0.93, 0.92);
        if (header)
            rowIndex = 0;
        cairo_rectangle (cr, margin, y, contentW, h);
        cairo_fill (cr);
        double x = margin;
        // y is restored after each cell so all cells start 4 points below the row's top, while x
        // advances by the column width.
        for (size_t i = 0; i < layouts.size(); ++i)
        {
            const double saved = y;
            y += 4;
            draw (layouts[i], x + 5, header ? 1.0 : 0.12, header ? 1.0 : 0.12, header ? 1.0 : 0.12);
            y = saved;
            x += widths[i];
            g_object_unref (layouts[i]);
        }
        y += h;
        if (last)
            y += 10;
    }

    // A filled box with a bold 8.5-point centred label, centred vertically by measuring the label;
    // y is borrowed and restored because draw reads the cursor. accent picks orange instead of the
    // dark fill.
    void box (double x, double by, double w, double h, const juce::String& label, bool accent)
    {
        cairo_set_source_rgb (cr, accent ? 0.95 : 0.16, accent ? 0.55 : 0.19, accent ? 0.12 : 0.22);
        cairo_rectangle (cr, x, by, w, h);
        cairo_fill (cr);
        auto* layout = layoutFor (label, 8.5, w - 4, true);
        pango_layout_set_alignment (layout, PANGO_ALIGN_CENTER);
        const double th = heightOf (layout);
        const double saved = y;
        y = by + (h - th) / 2;
        draw (layout, x + 2, 1, 1, 1);
        y = saved;
        g_object_unref (layout);
    }

    // Draws the line, then a filled head at (x2, y2): the unit direction steps 6 points back and
    // its perpendicular spreads the base 3 points each side. For a rightward arrow (ux 1, uy 0)
    // the base corners are (x2 - 6, y2 + 3) and (x2 - 6, y2 - 3).
    void arrow (double x1, double y1, double x2, double y2)
    {
        cairo_set_source_rgb (cr, 0.3, 0.3, 0.3);
        cairo_set_line_width (cr, 1.2);
        cairo_move_to (cr, x1, y1);
        cairo_line_to (cr, x2, y2);
        cairo_stroke (cr);
        const double dx = x2 - x1, dy = y2 - y1, len = std::sqrt (dx * dx + dy * dy);
        const double ux = dx / len, uy = dy / len;
        cairo_move_to (cr, x2, y2);
        cairo_line_to (cr, x2 - 6 * ux - 3 * uy, y2 - 6 * uy + 3 * ux);
        cairo_line_to (cr, x2 - 6 * ux + 3 * uy, y2 - 6 * uy - 3 * ux);
        cairo_close_path (cr);
        cairo_fill (cr);
    }

    // Input -> Trim/Preamp -> Compressor -> EQ (or the other way round, by Routing) -> Analog Flavor -> Condition ->
    // Master -> Output, with the oversampling frame around the stages that run at the doubled rate.
    void diagramBlock (const juce::String& notes)
    {
        // A fixed 160-point band: a 150-point tinted panel plus 10 points of space; y is set to
        // top + 160 at the end because drawing the notes moves the cursor.
        const double h = 160;
        ensure (h);
        const double top = y, saved = y;
        cairo_set_source_rgb (cr, 0.985, 0.975, 0.96);
        cairo_rectangle (cr, margin, top, contentW, h - 10);
        cairo_fill (cr);

        const juce::String labels[]
            = { "IN", "Trim<br/>Preamp", "Comp", "EQ", "Analog<br/>Flavor", "Condition", "Master<br/>Gain", "OUT" };
        const double widths[] = { 34, 54, 54, 54, 54, 54, 54, 34 };
        double total = 0;
        for (double w : widths)
            total += w;
        // The eight widths total 392 points, so the seven equal gaps are (483 - 16 - 392) / 7,
        // about 10.71 points each; the boxes sit 46 points below the top.
        const double gap = (contentW - 16 - total) / 7.0, bh = 34, row = top + 46;
        double x[8];
        x[0] = margin + 8;
        for (int i = 1; i < 8; ++i)
            x[i] = x[i - 1] + widths[i - 1] + gap;

        // Oversampling frame
        cairo_set_source_rgb (cr, 0.95, 0.55, 0.12);
        cairo_set_line_width (cr, 0.8);
        const double dashes[] = { 3.0, 2.0 };
        cairo_set_dash (cr, dashes, 2, 0);
        // The dashed frame runs from 6 points left of box 1 to 6 points right of box 4, from 24 to
        // 114 points below the top, so it encloses those boxes and the routing note under them;
        // the dash is cleared afterwards so later strokes are solid.
        const double fx = x[1] - 6, fw = x[4] + widths[4] + 6 - fx;
        cairo_rectangle (cr, fx, top + 24, fw, bh + 56);
        cairo_stroke (cr);
        cairo_set_dash (cr, nullptr, 0, 0);
        auto* note = layoutFor ("OverSampling (x2)", 7.5, 200);
        y = top + 11;
        draw (note, fx + 2, 0.75, 0.4, 0.05);
        g_object_unref (note);

        for (int i = 0; i < 8; ++i)
            box (x[i], row, widths[i], bh, labels[i], i == 0 || i == 7);
        for (int i = 0; i < 7; ++i)
            arrow (x[i] + widths[i], row + bh / 2, x[i + 1], row + bh / 2);

        // The notes split at the first " | ": the part before is the routing note, wrapped inside
        // the frame, and the part after is the meter note along the panel's foot. Without " | "
        // the whole text is the routing note and the meter note is empty.
        auto* routing = layoutFor (notes.upToFirstOccurrenceOf (" | ", false, false), 7.5, fw - 8);
        y = row + bh + 10;
        draw (routing, fx + 4, 0.3, 0.3, 0.3);
        g_object_unref (routing);
        auto* meters = layoutFor (notes.fromFirstOccurrenceOf (" | ", false, false), 7.5, contentW - 20);
        y = top + h - 28;
        draw (meters, margin + 8, 0.3, 0.3, 0.3);
        g_object_unref (meters);
        y = saved + h;
    }

    // The editor's picture, across the text width with a thin frame.
    void screenshotBlock()
    {
        // Without a picture the block is skipped silently; an unreadable PNG prints an error and
        // marks the run failed.
        if (editorPicture == juce::File())
            return;
        auto* picture = cairo_image_surface_create_from_png (editorPicture.getFullPathName().toRawUTF8());
        if (cairo_surface_status (picture) != CAIRO_STATUS_SUCCESS)
        {
            std::fprintf (stderr, "cannot read %s\n", editorPicture.getFullPathName().toRawUTF8());
            failed = true;
            cairo_surface_destroy (picture);
            return;
        }
        const double w = cairo_image_surface_get_width (picture), h = cairo_image_surface_get_height (picture);
        // The picture is scaled to the full text width; a 966-pixel-wide picture gets scale 0.5
        // and half its height. The frame is stroked after cairo_restore, in unscaled page
        // coordinates.
        const double scale = contentW / w, drawnH = h * scale;
        ensure (drawnH + 12);
        cairo_save (cr);
        cairo_translate (cr, margin, y);
        cairo_scale (cr, scale, scale);
        cairo_set_source_surface (cr, picture, 0, 0);
        cairo_pattern_set_filter (cairo_get_source (cr), CAIRO_FILTER_BEST);
        cairo_paint (cr);
        cairo_restore (cr);
        cairo_set_source_rgb (cr, 0.6, 0.6, 0.6);
        cairo_set_line_width (cr, 0.5);
        cairo_rectangle (cr, margin, y, contentW, drawnH);
        cairo_stroke (cr);
        cairo_surface_destroy (picture);
        y += drawnH + 12;
    }

    // The white fill also clears the single preview surface, which every page reuses; pageNumber
    // is counted here, so the first page is 1.
    void startPage()
    {
        cairo_set_source_rgb (cr, 1, 1, 1);
        cairo_paint (cr);
        y = margin;
        ++pageNumber;
    }

    // Draws the right-aligned footer, text then page number, 12 points below the bottom margin.
    // PDF mode emits the page; preview mode saves only pages 1 and 2, as the base name plus
    // "_page1.png" and "_page2.png" beside it, and later pages are drawn over the same surface
    // without being kept.
    void finishPage()
    {
        auto* layout = layoutFor (footerText + "  ·  " + juce::String (pageNumber), 8, contentW);
        pango_layout_set_alignment (layout, PANGO_ALIGN_RIGHT);
        const double saved = y;
        y = pageH - margin + 12;
        draw (layout, margin, 0.45, 0.45, 0.45);
        y = saved;
        g_object_unref (layout);
        if (previewBase == juce::File())
            cairo_show_page (cr);
        else if (pageNumber <= 2)
        {
            cairo_surface_flush (surface);
            const auto png
                = previewBase.getSiblingFile (previewBase.getFileName() + "_page" + juce::String (pageNumber) + ".png");
            cairo_surface_write_to_png (surface, png.getFullPathName().toRawUTF8());
        }
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

public:
    bool failed = false;
    juce::File editorPicture;

private:
    juce::String fontFamily, footerText;
    juce::File previewBase;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    double y = margin;
    int pageNumber = 0, rowIndex = 0;
};

// An empty or unreadable source returns false before any output. The Writer lives in its own scope
// so its destructor finishes the document before the PDF's size is checked; success needs no
// markup or picture failure and, for PDF output, a non-empty file.
bool writeGuide (const juce::File& source, const juce::File& pdf, const juce::String& family,
                 const juce::String& footer, const juce::File& picture, const juce::File& preview = {})
{
    juce::StringArray lines;
    source.readLines (lines);
    if (lines.isEmpty())
        return false;
    bool failed = false;
    {
        Writer writer (pdf, family, footer, preview);
        writer.editorPicture = picture;
        writer.write (parse (lines));
        failed = writer.failed;
    }
    return !failed && (preview != juce::File() || pdf.getSize() > 0);
}
} // namespace

// "--preview" with exactly five arguments writes PNG previews of both guides; otherwise three
// arguments name the two sources and the output folder, all resolved against the working
// directory.
int main (int argc, char** argv)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Built from escaped UTF-8 bytes through CharPointer_UTF8, so the text does not depend on how
    // this source file is encoded.
    const juce::String japaneseFooter (juce::CharPointer_UTF8 (
        "Corvex Channel \xe3\x83\xa6\xe3\x83\xbc\xe3\x82\xb6\xe3\x83\xbc\xe3\x82\xac\xe3\x82\xa4\xe3\x83\x89"));
    if (argc == 6 && juce::String (argv[1]) == "--preview")
    {
        const auto folder = cwd.getChildFile (argv[2]);
        folder.createDirectory();
        const auto picture = cwd.getChildFile (argv[5]);
        // Preview mode passes an empty PDF file; && skips the second guide when the first fails.
        const bool ok = writeGuide (cwd.getChildFile (argv[3]), {}, "DejaVu Sans", "Corvex Channel User Guide", picture,
                                    folder.getChildFile ("guide_en"))
                        && writeGuide (cwd.getChildFile (argv[4]), {}, "IPAPGothic", japaneseFooter, picture,
                                       folder.getChildFile ("guide_ja"));
        return ok ? 0 : 1;
    }
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: %s guide_en.txt guide_ja.txt output-folder\n", argv[0]);
        return 2;
    }
    const auto english = cwd.getChildFile (argv[1]);
    const auto japanese = cwd.getChildFile (argv[2]);
    const auto out = cwd.getChildFile (argv[3]);
    out.createDirectory();
    const auto enPdf = out.getChildFile ("Corvex_User_Guide.pdf");
    const auto jaPdf = out.getChildFile ("Corvex_User_Guide_Japanese.pdf");
    // The editor's picture, when the build drew one into the output folder.
    const auto picture
        = out.getChildFile ("editor.png").existsAsFile() ? out.getChildFile ("editor.png") : juce::File();
    // Both PDFs must exist on disk before the archive is built, since the zip entries read them
    // back as files.
    if (!writeGuide (english, enPdf, "DejaVu Sans", "Corvex Channel User Guide", picture)
        || !writeGuide (japanese, jaPdf, "IPAPGothic", japaneseFooter, picture))
    {
        std::fprintf (stderr, "could not write the guides\n");
        return 1;
    }

    // The archive: the folder entry, then the Japanese and the English guide.
    const auto fixedTime = juce::Time (2026, 0, 1, 0, 0);
    // The folder entry is an empty stream stored at level 0 and the PDFs are compressed at level
    // 9, all with one fixed time so the archive's bytes repeat between runs; the addEntry order
    // sets the entry order.
    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream (nullptr, 0, false), 0, "Documentation/", fixedTime);
    builder.addEntry (new juce::FileInputStream (jaPdf), 9, "Documentation/Corvex_User_Guide_Japanese.pdf", fixedTime);
    builder.addEntry (new juce::FileInputStream (enPdf), 9, "Documentation/Corvex_User_Guide.pdf", fixedTime);
    const auto zipFile = out.getChildFile ("user_guides.zip");
    // The archive is written to a ".part" file and moved into place only after a complete write,
    // so a failed write never leaves a partial user_guides.zip; the inner scope closes the stream
    // before the move.
    const auto temp = out.getChildFile ("user_guides.zip.part");
    temp.deleteFile();
    {
        juce::FileOutputStream stream (temp);
        if (!stream.openedOk() || !builder.writeToStream (stream, nullptr))
            return 1;
    }
    return temp.moveFileTo (zipFile) ? 0 : 1;
}
