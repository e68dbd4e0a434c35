#include "script/esnode.h"

#include <algorithm>

std::vector<ESNode *> ESNode::chainItems(ESNode *chain, int linkKind)
{
    std::vector<ESNode *> items;
    if (linkKind != ';') {
        // Other chains link only through their first child; an item may be of
        // the link's kind itself (a parenthesised comma expression).
        ESNode *node = chain;
        while (node && node->kind == linkKind) {
            if (node->second)
                items.push_back(node->second);
            node = node->first;
        }
        if (node)
            items.push_back(node);
        std::reverse(items.begin(), items.end());
        return items;
    }
    // Statement sequences may hold further sequences (blocks, a list's
    // declarations and statements) in either child; they are flattened with an
    // explicit stack, so this stays flat however long or deep the text is.
    std::vector<ESNode *> pending;
    if (chain)
        pending.push_back(chain);
    while (!pending.empty()) {
        ESNode *node = pending.back();
        pending.pop_back();
        if (node->kind != linkKind) {
            items.push_back(node);
            continue;
        }
        if (node->second)
            pending.push_back(node->second);
        if (node->first)
            pending.push_back(node->first);
    }
    return items;
}
