import { useMemo } from "react";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useMember } from "../../core/frame/member";
import type { ScreenProps, ScreenTable } from "../../core/frame/RouteScreen";
import type { ClassTestsDeps } from "../classTests/ClassTestsScreen";
import { HomeCards } from "../progress/HomeCards";
import { HomeScreen } from "./HomeScreen";

function HomeRoute({ navigate }: ScreenProps) {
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
  return <HomeScreen deps={deps} navigate={navigate} cards={<HomeCards navigate={navigate} />} />;
}

/** The student's `home` route for the frame's student table. */
export const homeRouteScreens: ScreenTable = { home: HomeRoute };
