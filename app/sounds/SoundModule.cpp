// The switcher's sounds through Qt Multimedia, in a module of its own: the program loads it at the
// first sound, so that a launch, and a switcher that stays off, never load Qt Multimedia and the
// audio libraries behind it.
#include "app/sounds/SoundModule.h"

#include <QCoreApplication>
#include <QSoundEffect>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>
#include <string>

namespace {

std::map<std::string, std::unique_ptr<QSoundEffect>>& effects()
{
    static std::map<std::string, std::unique_ptr<QSoundEffect>> loaded;
    return loaded;
}

// The effects go while the application still exists, at the start of its destructor: left to the
// static map's destructor at exit, they would post to an application already gone.
void releaseEffects() { effects().clear(); }

} // namespace

extern "C" bool lexoraPlaySound(const char* url)
{
    if (effects().empty())
        qAddPostRoutine(releaseEffects);
    std::unique_ptr<QSoundEffect>& effect = effects()[url];
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl(QString::fromUtf8(url)));
    }
    if (effect->status() == QSoundEffect::Error)
        return false;
    // Each play restarts the sound, so a quick repetition is heard twice.
    effect->stop();
    effect->play();
    return true;
}
