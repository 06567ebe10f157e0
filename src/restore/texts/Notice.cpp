/*
 * Compares captions exactly, so rewording one elsewhere means changing it here.
 */
#include "restore/texts/Notice.h"

namespace restore {

bool isGoodNews(const std::u16string& caption) {
    return caption == u"V pořádku" || caption == u"Záloha ověřena";
}

}  // namespace restore
