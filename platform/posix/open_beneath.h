// Paths followed from a held folder one component at a time, no link followed, for the host
// installer's files beneath its destination and for the builder's inputs beneath a --from
// folder: a folder swapped for a link on the way is refused, never followed.
#pragma once

#include <string>

// A handle (O_PATH) on the folder that holds the last component of below, reached from
// folder by one no-follow open per component before it; leaf gets that last component.
// "." leads to folder itself. -1 with errno: EXDEV for an empty or ".." component, ELOOP or
// ENOTDIR for a link on the way. folder stays the caller's.
int OpenParentBeneath(int folder, const std::string& below, std::string& leaf);
