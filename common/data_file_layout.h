/* The data file's options byte bits as plain defines, for assembly as well
   as C++ (data_file.hpp names the same values; the player checks they
   agree). */
#ifndef COMMON_DATA_FILE_LAYOUT_H
#define COMMON_DATA_FILE_LAYOUT_H

#define DATA_FILE_OPTION_BREAK_OFF      0x01  /* {BREAK}={OFF} */
#define DATA_FILE_OPTION_STAY_RESIDENT  0x02  /* stay resident (also the /D switch) */

#endif
