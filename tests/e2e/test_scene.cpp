// A small scene for testing the host on its own: it clears to a known colour and draws
// a white square in the middle; in the preview it draws every second tick, as a scene
// that skips work there does.
#include "config_dialog.h"
#include "scene_host.h"

#include <GL/gl.h>

namespace {

SceneContext gScene;
int gnTicks = 0;

void test_init(HWND) {
    glClearColor(32 / 255.0f, 96 / 255.0f, 160 / 255.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

BOOL test_frame(HWND) {
    if (host_is_preview() && (gnTicks++ & 1) != 0) return FALSE;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glVertex2f(-0.25f, -0.25f);
    glVertex2f(0.25f, -0.25f);
    glVertex2f(0.25f, 0.25f);
    glVertex2f(-0.25f, 0.25f);
    glEnd();
    glFlush();
    return TRUE;
}

}  // namespace

SceneContext* scene_setup() {
    set_init_hook(test_init);
    set_frame_hook(test_frame);
    gScene.bDoubleBuffer = 1;
    gScene.iDepthKind = 1;
    return &gScene;
}

// The test saver carries no dialog resource; should one open, OK and Cancel end it.
INT_PTR config_dialog_proc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
    if (uMsg != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)) return 0;
    EndDialog(hDlg, LOWORD(wParam));
    return 1;
}
