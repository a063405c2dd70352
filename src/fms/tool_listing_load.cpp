#include "fms/tool_listing_load.h"

#include "console/app_state.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "fms/listing_store.h"

bool LoadListingForTool(ToolOutcome& out, LoadErrorText form, ListingSource source) {
    if (Flag(FmsLoaded) && source == ListingSource::LoadedOrDisk) return true;
    const StoreReport load = LoadListingCore();
    if (load.error == 0 && !load.refused && Flag(FmsLoaded)) return true;
    // The store names every failure but a listing that opens and cannot be
    // measured; that one is told as a failed read.
    std::string text =
        load.text.empty() ? ErrorNotice(load.error) + ".  " + load.file + Msg(kNotLoaded) : load.text;
    if (form == LoadErrorText::Numbered && load.error != 0 &&
        text.find(" occurred - ") == std::string::npos)
        text = ErrorNotice(load.error) + ".  " + text;
    out = ToolOutcome{};
    out.status = ToolStatus::Failed;
    out.error = load.error;
    out.errorText = text;
    return false;
}
