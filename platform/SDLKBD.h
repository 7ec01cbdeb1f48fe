// SDLKBD: the keyboard. Drains SDL's event queue and keeps the low byte of the last
// pressed key's symbol as the current key; a release sets it to 0.
#pragma once

struct SDLKBD {
    char *key;  // 8 characters, zero-filled; key[0] is the current key code; owned
};

SDLKBD *SDLKBDNew();                        // the one keyboard; null while there is no display
void SDLKBDFree(SDLKBD **k);                // releases buffer and record, sets *k to null
SDLKBD *SDLKBDCopy(SDLKBD *k);              // always null
int SDLKBDEqual(SDLKBD *a, SDLKBD *b);      // 1 when both are the same non-null record
const char *SDLKBDToASCII(SDLKBD *k);       // "" for a keyboard, null for null
SDLKBD *SDLKBDFromASCII(const char *text);  // always null
void SDLKBDGetKey(SDLKBD *k);               // empties SDL's event queue
