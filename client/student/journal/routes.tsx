import { useMemo } from "react";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useMember } from "../../core/frame/member";
import type { ScreenTable } from "../../core/frame/RouteScreen";
import { JournalScreen } from "./JournalScreen";
import type { JournalDeps } from "./journalDeps";

function JournalRoute() {
  const app = useAppDeps();
  const member = useMember();
  const deps = useMemo<JournalDeps>(
    () => ({
      schoolId: member.schoolId,
      api: app.api,
      files: app.files,
    }),
    [app, member],
  );
  return <JournalScreen deps={deps} />;
}

/** The `journal` route for the frame's student table. */
export const journalRouteScreens: ScreenTable = { journal: JournalRoute };
