import { act, createElement } from "react";
import { createRoot } from "react-dom/client";
import { AppFrame } from "../../core/frame/AppFrame";
import type { Member } from "../../core/frame/member";
import { fakeDeps, withScreens } from "../../core/frame/testing/fixtures";
import { I18nProvider } from "../../core/i18n/I18nProvider";
import { appRoutes } from "../routes";

// Mounts the frame into a fresh element for timing, with services that answer at once; every
// destination shows its placeholder, so the figure is the frame's own.
export async function mountFrame(member: Member) {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  const { deps } = fakeDeps();
  await act(async () => {
    root.render(
      createElement(
        I18nProvider,
        { initialLocale: "en" },
        createElement(AppFrame, {
          deps,
          member,
          canSwitch: true,
          onSwitchSchool: () => undefined,
          onSignOut: () => undefined,
          routes: withScreens(appRoutes),
        }),
      ),
    );
  });
  return {
    host,
    async click(testId: string) {
      const target = host.querySelector<HTMLElement>(`[data-testid="${testId}"]`);
      await act(async () => target?.click());
    },
    async unmount() {
      await act(async () => root.unmount());
      host.remove();
    },
  };
}
