// Points HOME and the XDG folders of the framework tests at a temporary
// folder before any test runs, so the database log that start-up makes
// lands there and never in the real home folder.
#include "platform/folders/testing/TestHome.h"

namespace {
const platform::TestHome test_home;
}  // namespace
