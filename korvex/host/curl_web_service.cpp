/*
 * Stands in for the web-service factory: calling it throws std::logic_error.
 */
#include <stdexcept>

#include "korvex/host/web_service.h"

namespace korvex {

std::unique_ptr<WebService> make_default_web_service(World&, WebSettings) {
    throw std::logic_error("the web-request service is not available in this build");
}

}  // namespace korvex
