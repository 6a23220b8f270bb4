#pragma once

// The About window: not built yet.
class frmAbout {};
