/*
 * Takes the URL's text through two ordered pattern tables, so an entry's place in its list is its
 * priority.
 */
#include "web/webrequestrules.h"

QList<WebRequestRules::StaticContentEntry> WebRequestRules::staticContent;
QList<WebRequestRules::UrlRewriteEntry> WebRequestRules::urlRewrites;

namespace {

bool matchesWhole(const QRegularExpression &pattern, const QString &text)
{
    if (!pattern.isValid())
        return false;
    const QRegularExpressionMatch match =
            pattern.match(text, 0, QRegularExpression::NormalMatch,
                          QRegularExpression::AnchorAtOffsetMatchOption);
    return match.hasMatch() && match.capturedLength() == text.size();
}

} // namespace

RequestDecision WebRequestRules::decide(const QUrl &url)
{
    RequestDecision decision;
    const QString text = url.toString();
    for (const StaticContentEntry &entry : std::as_const(staticContent)) {
        if (matchesWhole(entry.pattern, text)) {
            decision.kind = RequestDecision::StaticPage;
            decision.html = entry.html;
            return decision;
        }
    }
    for (const UrlRewriteEntry &entry : std::as_const(urlRewrites)) {
        if (matchesWhole(entry.pattern, text)) {
            // A rewrite to the URL itself still ends the search, so such an entry shields its URL
            // from the rewrites after it.
            if (entry.target != url) {
                decision.kind = RequestDecision::Rewritten;
                decision.target = entry.target;
            }
            return decision;
        }
    }
    return decision;
}
