// The guest-support script: runs in the main world of a page with
// guest-frame support under context isolation, as a function of
// `guestHelper`, the page's guest support object. Guest elements take the
// object from here; until they exist it is kept out of the page's reach.
'use strict';

void guestHelper;
