#include "PlantedFaults.h"

namespace planted {

RunOptions withFaults(RunOptions options, const std::vector<std::string>& faults) {
  options.environment.push_back(std::string("LD_PRELOAD=") + ZORV_PLANTED_FAULTS);
  options.environment.insert(options.environment.end(), faults.begin(), faults.end());
  return options;
}

}  // namespace planted
