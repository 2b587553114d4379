#include "korvex/data_web/register_data_web.h"

#include "korvex/data_web/delete_file.h"
#include "korvex/data_web/download_csv.h"
#include "korvex/data_web/download_text_file.h"
#include "korvex/data_web/twitter_api.h"

#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_data_web(Registry& registry) {
    registry.add_action<DeleteFile>("Files",
                                    "Deletes a file, or overwrites it with random bytes and zeros, renames and deletes it; "
                                    "sends done, or failed when no file exists.");
    registry.add_action<Twitter_Api>("Twitter",
                                     "Sends a search request signed with OAuth 1.0a and stores the JSON answer; "
                                     "publishes progress and sends isDone or isError.");
    registry.add_action<DownloadTextFile>("Misc",
                                          "Downloads a text file into a text variable; sends a success or an error event.");
    registry.add_action<DownloadCSV>("Misc",
                                     "Downloads CSV text into a text variable with line ends made line feeds; sends "
                                     "a complete or a failed event.");
}

}  // namespace korvex
