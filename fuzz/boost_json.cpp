// Boost.JSON compiled into the fuzz target, instrumented like the rest of it.
#include <boost/json/src.hpp>
