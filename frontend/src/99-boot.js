/* ==========================================================================
 * Script load: the last section, so every page above has registered itself
 * before the first drawing.
 * ========================================================================== */

attachActions();
startClock();
startHeartbeat();
init();
