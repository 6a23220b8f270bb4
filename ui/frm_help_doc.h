#pragma once

// The help window: not built yet.
class frmHelpDoc {};
