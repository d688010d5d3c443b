/*
 * Narrows a double to int16_t, halves to even: 32767.4 gives 32767, 32767.5 throws.
 */
#include "platform/rounding.h"

#include <cfenv>

#include "platform/errors.h"

namespace tlx::platform {

int16_t ToInt16(double v, int location) {
  if (!FitsInt16(v)) throw RunError(ErrorNumber::kOverflow, location, "overflow");
  return static_cast<int16_t>(RoundHalfEven(v));
}

}  // namespace tlx::platform
