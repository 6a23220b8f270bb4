#include "ui/frm_about.h"

#include "app/form1.h"

void Form1::mnuHelpOther_Click() {}
