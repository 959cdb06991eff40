#pragma once

#include "base/Error.h"

namespace base {

// A transfer that never got an HTTP answer (no connection, a time-out, a cut-off body, …).
// `what()` is a Russian sentence chosen by curl's code; `logDescription()` names the code.
class TransferError : public Error {
public:
    TransferError(int curlCode, std::string detail = {});

    int curlCode() const { return curlCode_; }
    const std::string& detail() const { return detail_; }
    bool isTimeout() const;
    std::string logDescription() const override;

    // The Russian description of a curl code ("Не удалось подключиться к серверу").
    static std::string describe(int curlCode);

private:
    int curlCode_;
    std::string detail_;
    std::string curlText_;
};

} // namespace base
