#include "platform/graphics/raster_op.h"

namespace platform {

std::uint32_t TRasterOp::Apply(std::uint32_t p, std::uint32_t s, std::uint32_t d) const {
  switch (table_) {  // the codes the effects use most, without the general sum
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0xF0: return p;
    default: break;
  }
  std::uint32_t result = 0;
  for (int k = 0; k < 8; ++k) {
    if (((table_ >> k) & 1) == 0) continue;
    result |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
  }
  return result;
}

}  // namespace platform
