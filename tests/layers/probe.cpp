// Compiled only by the layer tests: a header of the probed layer, which must be found, then one
// of a layer above it, which must not be.
#include OWN_HEADER
#include HEADER_ABOVE
