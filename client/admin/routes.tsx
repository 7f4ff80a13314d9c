import { useMemo } from "react";
import { useAppDeps } from "../core/boot/ServicesProvider";
import { useMember } from "../core/frame/member";
import type { ScreenProps, ScreenTable } from "../core/frame/RouteScreen";
import { AssessmentsScreen } from "./assessments/AssessmentsScreen";
import { ClassesScreen } from "./classes/ClassesScreen";
import type { ClassesDeps } from "./classes/ClassesScreen";
import { AdminHomeScreen } from "./home/AdminHomeScreen";
import type { AdminHomeDeps } from "./home/AdminHomeScreen";
import { PeopleScreen } from "./people/PeopleScreen";
import { ReportsScreen } from "./reports/ReportsScreen";
import type { PeopleDeps } from "./people/PeopleScreen";
import { RosterScreen } from "./roster/RosterScreen";
import type { RosterDeps } from "./roster/RosterScreen";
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

function ClassesRoute({ navigate }: ScreenProps) {
  const app = useAppDeps();
  const member = useMember();
  const deps = useMemo<ClassesDeps>(
    () => ({
      classrooms: (schoolId) => app.api.schoolAdmin.classrooms(schoolId),
      academicYears: (schoolId) => app.api.schoolAdmin.academicYears(schoolId),
      students: (schoolId) => app.api.schoolAdmin.students(schoolId),
      createClassroom: (schoolId, request) =>
        app.api.schoolAdmin.createClassroom(schoolId, request),
    }),
    [app],
  );
  return <ClassesScreen deps={deps} schoolId={member.schoolId} navigate={navigate} />;
}

function RosterRoute({ route }: ScreenProps) {
  const app = useAppDeps();
  const member = useMember();
  const schoolId = member.schoolId;
  const deps = useMemo<RosterDeps>(
    () => ({
      classrooms: (id) => app.api.schoolAdmin.classrooms(id),
      academicYears: (id) => app.api.schoolAdmin.academicYears(id),
      students: (id, classroomId) => app.api.schoolAdmin.students(id, classroomId),
      stage: (request) => app.workspace.stageRoster(schoolId, request),
      check: (importId, revision) => app.workspace.checkRoster(schoolId, importId, revision),
      commit: (importId) => app.workspace.commitRoster(schoolId, importId),
      slips: (importId, rows) => app.workspace.slips(schoolId, importId, rows),
      print: () => window.print(),
    }),
    [app, schoolId],
  );
  const classroomId = route.params?.classroomId;
  return (
    <RosterScreen
      deps={deps}
      schoolId={schoolId}
      classroomId={typeof classroomId === "string" ? classroomId : null}
    />
  );
}

/** The school admin's screens by route name. */
export const adminScreens: ScreenTable = {
  home: HomeRoute,
  people: PeopleRoute,
  classes: ClassesRoute,
  roster: RosterRoute,
  assessments: AssessmentsScreen,
  reports: ReportsScreen,
};
