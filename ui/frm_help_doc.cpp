#include "ui/frm_help_doc.h"

#include "app/form1.h"

void Form1::mnuHelpDocument_Click() {}
