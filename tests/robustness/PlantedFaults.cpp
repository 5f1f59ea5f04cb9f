/*
 * Turns fault strings into environment settings for a run with the library preloaded.
 */
#include "PlantedFaults.h"

namespace planted {

RunOptions withFaults(RunOptions options, const std::vector<std::string>& faults) {
  options.environment.push_back({"LD_PRELOAD", ZORV_PLANTED_FAULTS});
  for (const std::string& fault : faults) {
    // "ZORV_FAULT_LINKS=none" splits into ZORV_FAULT_LINKS and none.
    const std::size_t equals = fault.find('=');
    options.environment.push_back({fault.substr(0, equals), fault.substr(equals + 1)});
  }
  return options;
}

}  // namespace planted
