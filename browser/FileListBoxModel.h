#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DeleteSection;

// The rows of a preset list (or of a folder list): files in natural order, painted one line each. Selection changes
// go to one listener; clicks, double-clicks and the delete key leave flags the browser reads.
class FileListBoxModel : public juce::ListBoxModel
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void selectedFilesChanged (FileListBoxModel* model) = 0;
    };

    struct FileSorter
    {
        static int compareElements (const juce::File& a, const juce::File& b);
    };

    int getNumRows() override { return files.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int, const juce::MouseEvent&) override { itemClicked = true; }
    void listBoxItemDoubleClicked (int, const juce::MouseEvent&) override { doubleClicked = true; }
    void selectedRowsChanged (int) override;
    void deleteKeyPressed (int) override;

    // Lists the folders' presets whose names contain the search text (a literal match, letter case ignored; "*",
    // "?", ";" and "," are plain characters) with the given extension, or, with findFiles false, their sub-folders.
    // Missing folders are skipped.
    void rescanFiles (const juce::Array<juce::File>& folders, const juce::String& searchText, bool findFiles,
                      const juce::String& extension);
    // Row of a file, or -1.
    int indexOf (const juce::File& file) const { return files.indexOf (file); }

    bool doubleClicked = false;
    bool itemClicked = false;
    bool deleteKeyRequested = false;
    juce::Array<juce::File> files;
    Listener* listener = nullptr;
    DeleteSection* deleteDialog = nullptr;
};

// The files of the selected rows, in ascending row order.
juce::Array<juce::File> getSelectedFolders (juce::ListBox* list, FileListBoxModel* model);
// Selects again the rows of files remembered before a rescan; files no longer listed select nothing.
void setSelectedRows (juce::ListBox* list, FileListBoxModel* model, const juce::Array<juce::File>& remembered);
