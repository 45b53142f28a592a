#include "app/WxProgressFactory.h"

#include "app/WxProgress.h"

std::unique_ptr<IProgress> WxProgressFactory::open(const std::string& title, const std::string& message,
                                                   int maximum)
{
    return std::make_unique<WxProgress>(title, message, maximum);
}
