#include "StoreChoice.h"

SaveTo ChooseSaveFolder(const StoreFacts &facts)
{
    if (!facts.policyOn || !facts.virtualized)
        return SaveTo::Folder;
    // A copy in the store hides the folder's own from every virtualized reader, the game too.
    if (facts.list == ListAt::Store || facts.list == ListAt::Both)
        return SaveTo::Store;
    return facts.folderWritable ? SaveTo::Folder : SaveTo::Store;
}
