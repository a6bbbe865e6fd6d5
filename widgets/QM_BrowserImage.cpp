/*
 * Builds the browser's picture bank from a fixed table of resource numbers, fetching a handle for
 * each through the picture cache.
 */
#include "widgets/QM_BrowserImage.h"

#include "widgets/Picture_Cache.h"

// Entry k is the resource number behind member k. The order follows the members, not the resource
// numbers, so reordering either list without the other swaps pictures. The table, the initializer
// list below and numImages must all have the same length.
const int QM_BrowserImage::resources[QM_BrowserImage::numImages]
    = { 33, 34, 37, 38, 43, 41, 42, 65, 64, 67, 66, 69, 68, 71, 70, 73, 72, 75, 74, 77, 76,
        19, 20, 21, 22, 23, 24, 0,  94, 95, 97, 96, 90, 89, 88, 87, 91, 92, 93, 2,  3 };

// Each member comes from its table entry through the picture cache. Only the PNG header is read
// here, so building a bank is cheap. Another bank built while those handles are still cached gets
// the same handles back. A missing or non-PNG resource leaves its member null.
QM_BrowserImage::QM_BrowserImage()
    : image0 (Picture_Cache::get (resources[0]))
    , image1 (Picture_Cache::get (resources[1]))
    , image2 (Picture_Cache::get (resources[2]))
    , image3 (Picture_Cache::get (resources[3]))
    , image4 (Picture_Cache::get (resources[4]))
    , image5 (Picture_Cache::get (resources[5]))
    , image6 (Picture_Cache::get (resources[6]))
    , image7 (Picture_Cache::get (resources[7]))
    , image8 (Picture_Cache::get (resources[8]))
    , image9 (Picture_Cache::get (resources[9]))
    , image10 (Picture_Cache::get (resources[10]))
    , image11 (Picture_Cache::get (resources[11]))
    , image12 (Picture_Cache::get (resources[12]))
    , image13 (Picture_Cache::get (resources[13]))
    , image14 (Picture_Cache::get (resources[14]))
    , image15 (Picture_Cache::get (resources[15]))
    , image16 (Picture_Cache::get (resources[16]))
    , image17 (Picture_Cache::get (resources[17]))
    , image18 (Picture_Cache::get (resources[18]))
    , image19 (Picture_Cache::get (resources[19]))
    , image20 (Picture_Cache::get (resources[20]))
    , image21 (Picture_Cache::get (resources[21]))
    , image22 (Picture_Cache::get (resources[22]))
    , image23 (Picture_Cache::get (resources[23]))
    , image24 (Picture_Cache::get (resources[24]))
    , image25 (Picture_Cache::get (resources[25]))
    , image26 (Picture_Cache::get (resources[26]))
    , image27 (Picture_Cache::get (resources[27]))
    , image28 (Picture_Cache::get (resources[28]))
    , image29 (Picture_Cache::get (resources[29]))
    , image30 (Picture_Cache::get (resources[30]))
    , image31 (Picture_Cache::get (resources[31]))
    , image32 (Picture_Cache::get (resources[32]))
    , image33 (Picture_Cache::get (resources[33]))
    , image34 (Picture_Cache::get (resources[34]))
    , image35 (Picture_Cache::get (resources[35]))
    , image36 (Picture_Cache::get (resources[36]))
    , image37 (Picture_Cache::get (resources[37]))
    , image38 (Picture_Cache::get (resources[38]))
    , image39 (Picture_Cache::get (resources[39]))
    , image40 (Picture_Cache::get (resources[40]))
{
}
