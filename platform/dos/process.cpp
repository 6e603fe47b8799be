// Nothing: the memory and process requests (48h, 49h, 4Ah, 31h) are inline
// in requests.hpp. MACRO.COM's one translation unit still includes this
// file; it goes when that include does.
