import { useMemo } from "react";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useMember } from "../../core/frame/member";
import type { ScreenProps, ScreenTable } from "../../core/frame/RouteScreen";
import type { ClassTestsDeps } from "./ClassTestsScreen";
import { ClassTestsScreen } from "./ClassTestsScreen";

function TestsRoute({ navigate }: ScreenProps) {
  const app = useAppDeps();
  const member = useMember();
  const deps = useMemo<ClassTestsDeps>(
    () => ({
      api: app.api,
      store: app.store,
      schoolId: member.schoolId,
      membershipId: member.membershipId,
    }),
    [app, member],
  );
  return <ClassTestsScreen deps={deps} navigate={navigate} />;
}

/** The `tests` route for the frame's student table. */
export const classTestsRouteScreens: ScreenTable = { tests: TestsRoute };
