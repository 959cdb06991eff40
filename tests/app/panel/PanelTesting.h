#pragma once

#include "app/runtime/AppModel.h"
#include "app/runtime/Keychain.h"
#include "app/stores/Storage.h"
#include "core/ai/LLMProvider.h"
#include "core/richtext/RichData.h"
#include "tests/app/textio/SimDesktopTest.h"

#include <memory>
#include <vector>

namespace test {

// A language model whose answers the test writes fragment by fragment.
class ScriptedProvider final : public lexora::LLMProvider {
public:
    struct Call {
        lexora::LLMRequest request;
        base::AsyncStream<std::string>::Producer producer;
    };

    std::string id() const override { return "scripted"; }
    base::AsyncStream<std::string> stream(const lexora::LLMRequest& request) const override
    {
        auto [stream, producer] = base::AsyncStream<std::string>::make();
        calls->push_back({request, producer});
        return std::move(stream);
    }

    std::shared_ptr<std::vector<Call>> calls = std::make_shared<std::vector<Call>>();
};

// Reads an HTML document as bold text, so that a rich form with formatting is easy to make.
class BoldReader final : public lexora::RichTextReader {
public:
    std::optional<lexora::AttributedText> fromHtml(const std::string& html) const override
    {
        lexora::AttributedText text;
        lexora::AttributedText::Attributes bold;
        bold.bold = true;
        text.append(html, bold);
        return text;
    }
    std::optional<lexora::AttributedText> fromRtf(const std::string&) const override { return std::nullopt; }
};

// The simulated desktop with an application model over memory whose language model is scripted.
class PanelTest : public SimDesktopTest {
protected:
    PanelTest()
    {
        lexora::Keychain::write(lexora::AppModel::kKeyAccount, "");
        startApp();
        pasteboard.writeText("user's text");
    }

    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    lexora::AppModel model{
        std::make_unique<lexora::Storage>(lexora::AppDatabase::inMemory(), std::nullopt), provider};
};

} // namespace test
