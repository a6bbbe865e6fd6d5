/*
 * Supplies a list box with rows drawn from the files array. rescanFiles fills the array from
 * folders and sorts it naturally. A selection change calls the one listener; the delete key only
 * raises a flag, and only while a delete dialog is attached. The two free functions map between
 * selected rows and files, so a selection can be saved before a rescan and restored after it.
 */
#include "browser/FileListBoxModel.h"

#include "processor/Constants.h"

int FileListBoxModel::FileSorter::compareElements (const juce::File& a, const juce::File& b)
{
    // Letter case is ignored and digit runs compare by value, so "Pad 2" sorts before "Pad 10";
    // the extension takes part in the comparison.
    return a.getFileName().compareNatural (b.getFileName(), false);
}

void FileListBoxModel::selectedRowsChanged (int)
{
    if (listener != nullptr)
        listener->selectedFilesChanged (this);
}

void FileListBoxModel::deleteKeyPressed (int)
{
    if (deleteDialog != nullptr)
        deleteKeyRequested = true;
}

void FileListBoxModel::rescanFiles (const juce::Array<juce::File>& folders, const juce::String& searchText,
                                    bool findFiles, const juce::String& extension)
{
    // The array is cleared first, so if no folder exists the list ends up empty.
    files.clear();
    for (const auto& folder : folders)
    {
        if (!folder.isDirectory())
            continue;
        if (!findFiles)
        {
            // In folder mode the search text is ignored and only direct sub-folders are listed.
            files.addArray (folder.findChildFiles (juce::File::findDirectories, false, "*"));
            continue;
        }
        // Every file, hidden ones too, filtered here: the framework's wildcards treat ";" "," "*" "?" specially and
        // match letter case on Linux.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        {
            const auto name = file.getFileName();
            const auto suffix = "." + extension;
            if (!name.endsWithIgnoreCase (suffix))
                continue;
            // The search is matched against the name without its suffix: "Warm Pad" with the
            // suffix matches "pad", but a search for the extension itself finds nothing.
            if (searchText.isEmpty() || name.dropLastCharacters (suffix.length()).containsIgnoreCase (searchText))
                files.add (file);
        }
    }
    // Sorting is skipped for zero or one entry.
    if (files.size() > 1)
    {
        FileSorter sorter;
        files.sort (sorter);
    }
}

void FileListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto colour = QM_Color::Browser_Text_Off;
    if (selected)
    {
        g.fillAll (QM_Color::Browser_Choice);
        colour = QM_Color::Browser_Text_On;
    }
    else
        g.fillAll (QM_Color::Browser_Line);

    g.setColour (colour);
    g.setFont (QM_Font::QM_MonoSpace().withPointHeight (12.0f));
    const auto text
        = juce::isPositiveAndBelow (row, files.size()) ? files[row].getFileNameWithoutExtension() : juce::String();
    g.drawText (text, juce::Rectangle<float> (5.0f, 0.0f, (float) width, (float) height),
                juce::Justification::centredLeft, true);
    g.setColour (QM_Color::Browser_PartitionLine);
    // Each row ends in a one-pixel partition line along its bottom edge.
    g.fillRect (juce::Rectangle<float> (0.0f, (float) height - 1.0f, (float) width, 1.0f));
}

juce::Array<juce::File> getSelectedFolders (juce::ListBox* list, FileListBoxModel* model)
{
    juce::Array<juce::File> result;
    const auto rows = list->getSelectedRows();
    for (int i = 0; i < rows.size(); ++i)
    {
        const int row = rows[i];
        // A row beyond the array yields an empty File, so the result has one entry per selected
        // row.
        result.add (juce::isPositiveAndBelow (row, model->files.size()) ? model->files[row] : juce::File());
    }
    return result;
}

void setSelectedRows (juce::ListBox* list, FileListBoxModel* model, const juce::Array<juce::File>& remembered)
{
    for (const auto& file : remembered)
    {
        // Rows are added to the current selection without scrolling; the existing selection is not
        // cleared first.
        const int row = model->indexOf (file);
        if (row >= 0)
            list->selectRow (row, true, false);
    }
}
