/*
 * Reports a service failure and decides from the listing's state whether the program goes on.
 */
#include "fms/service_failure.h"

#include "console/app_state.h"
#include "console/message_box.h"
#include "console/screen.h"
#include "fms/listing_store.h"

ProgramEnd TellServiceFailure(const std::string& text) {
    // ListingChanged is consulted only when a listing is loaded.
    if (Flag(FmsLoaded) && ListingChanged()) {
        NoticeAndWait(text, 10);
        return {};
    }
    PutTextAtCursor(text, Attr.Normal);
    return ProgramEnd{true, 1, text};
}
