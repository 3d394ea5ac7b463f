/*
 * Gives the lock-failure handler its number for each error kind; kinds without their own number
 * become kErrOther.
 */
#include "engine/status.h"

namespace engine {

int Status::errnum() const {
    switch (code_) {
    case Code::ok: return 0;
    case Code::in_use: return kErrFileInUse;
    case Code::record_in_use: return kErrRecordInUse;
    case Code::access_denied: return kErrAccessDenied;
    case Code::index_missing: return kErrIndexMissing;
    default: return kErrOther;
    }
}

}  // namespace engine
