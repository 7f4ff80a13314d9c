import { useMemo } from "react";
import { useAppDeps } from "../core/boot/ServicesProvider";
import { useMember } from "../core/frame/member";
import type { ScreenTable } from "../core/frame/RouteScreen";
import { AssessmentsScreen } from "./assessments/AssessmentsScreen";
import { AdminHomeScreen } from "./home/AdminHomeScreen";
import type { AdminHomeDeps } from "./home/AdminHomeScreen";
import { PeopleScreen } from "./people/PeopleScreen";
import type { PeopleDeps } from "./people/PeopleScreen";
import "./admin.css";

function HomeRoute() {
  const app = useAppDeps();
  const member = useMember();
  const deps = useMemo<AdminHomeDeps>(
    () => ({
      members: (schoolId) => app.api.schoolAdmin.members(schoolId),
      invitations: (schoolId) => app.api.schoolAdmin.invitations(schoolId),
      classrooms: (schoolId) => app.api.schoolAdmin.classrooms(schoolId),
      academicYears: (schoolId) => app.api.schoolAdmin.academicYears(schoolId),
      now: app.now,
    }),
    [app],
  );
  return <AdminHomeScreen deps={deps} schoolId={member.schoolId} />;
}

function PeopleRoute() {
  const app = useAppDeps();
  const member = useMember();
  const deps = useMemo<PeopleDeps>(
    () => ({
      members: (schoolId) => app.api.schoolAdmin.members(schoolId),
      invitations: (schoolId) => app.api.schoolAdmin.invitations(schoolId),
      issueInvitation: (schoolId, request) =>
        app.api.schoolAdmin.issueInvitation(schoolId, request),
      revokeInvitation: (schoolId, id) => app.api.schoolAdmin.revokeInvitation(schoolId, id),
      setMemberStatus: (schoolId, id, request) =>
        app.api.schoolAdmin.setMemberStatus(schoolId, id, request),
      changeMemberRole: (schoolId, id, request) =>
        app.api.schoolAdmin.changeMemberRole(schoolId, id, request),
      changeCapabilities: (schoolId, id, request) =>
        app.workspace.changeCapabilities(schoolId, id, request),
      now: app.now,
    }),
    [app],
  );
  return <PeopleScreen deps={deps} schoolId={member.schoolId} membershipId={member.membershipId} />;
}

/** The school admin's screens by route name. */
export const adminScreens: ScreenTable = {
  home: HomeRoute,
  people: PeopleRoute,
  assessments: AssessmentsScreen,
};
