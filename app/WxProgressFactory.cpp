/*
 * Creates a new dialog per call, both kinds with a Cancel button.
 */
#include "app/WxProgressFactory.h"

#include "app/WxProgress.h"

std::unique_ptr<IProgress> WxProgressFactory::open(const std::string& title, const std::string& message,
                                                   int maximum)
{
    return std::make_unique<WxProgress>(title, message, maximum);
}

std::unique_ptr<IProgress> WxProgressFactory::openWithElapsedTime(const std::string& title,
                                                                  const std::string& message, int maximum)
{
    // The flags are withCancel and elapsedTime; open leaves both at their defaults, true and
    // false.
    return std::make_unique<WxProgress>(title, message, maximum, true, true);
}
