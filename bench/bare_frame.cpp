// The yardstick for start-up time: a wxWidgets program that shows one empty frame.
#include <wx/app.h>
#include <wx/frame.h>

class BareApp : public wxApp {
public:
    bool OnInit() override {
        (new wxFrame(nullptr, wxID_ANY, "bare frame"))->Show();
        return true;
    }
};

wxIMPLEMENT_APP(BareApp);
