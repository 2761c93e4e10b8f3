// Passes values between a preload's isolated world and its page.
'use strict';
