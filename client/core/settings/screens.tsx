import { useMemo } from "react";
import { useAppDeps } from "../boot/ServicesProvider";
import { useFrame } from "../frame/frameContext";
import { useMember } from "../frame/member";
import type { ScreenTable } from "../frame/RouteScreen";
import { HelpScreen } from "./HelpScreen";
import { SettingsScreen } from "./SettingsScreen";
import type { SettingsDeps } from "./SettingsScreen";
import { WhatsNewScreen } from "./WhatsNewScreen";
import "./settings.css";

function SettingsRoute() {
  const app = useAppDeps();
  const member = useMember();
  const frame = useFrame();
  const deps = useMemo<SettingsDeps>(
    () => ({ app: app.app, openWeb: (path) => app.shell.openWeb(path) }),
    [app],
  );
  return (
    <SettingsScreen
      deps={deps}
      member={member}
      // With two languages, choosing the other one is the frame's language command, which goes
      // through the locale controller and remembers the choice for the account.
      onChooseLocale={() => frame.run("language")}
      onSignOut={() => frame.run("signOut")}
    />
  );
}

function HelpRoute() {
  const member = useMember();
  const app = useAppDeps();
  return <HelpScreen role={member.role} now={app.now} />;
}

/** The frame's own screens, shared by every role. */
export const settingsScreens: ScreenTable = {
  settings: SettingsRoute,
  help: HelpRoute,
  whatsNew: WhatsNewScreen,
};
