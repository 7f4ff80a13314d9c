import { useMemo } from "react";
import { useAppDeps } from "../core/boot/ServicesProvider";
import { useMember } from "../core/frame/member";
import type { ScreenProps, ScreenPropsOf, ScreenTable } from "../core/frame/RouteScreen";
import { AssessmentsScreen } from "./assessments/AssessmentsScreen";
import { ClassesScreen } from "./classes/ClassesScreen";
import { ConsentScreen } from "./consent/ConsentScreen";
import type { ConsentDeps } from "./consent/ConsentScreen";
import type { ClassesDeps } from "./classes/ClassesScreen";
import { AdminHomeScreen } from "./home/AdminHomeScreen";
import type { AdminHomeDeps } from "./home/AdminHomeScreen";
import { PeopleScreen } from "./people/PeopleScreen";
import { ReportsScreen } from "./reports/ReportsScreen";
import type { PeopleDeps } from "./people/PeopleScreen";
import { PrivacyScreen } from "./privacy/PrivacyScreen";
import type { PrivacyDeps } from "./privacy/PrivacyScreen";
import { ProfileScreen } from "./profile/ProfileScreen";
import type { ProfileDeps } from "./profile/ProfileScreen";
import { RosterScreen } from "./roster/RosterScreen";
import type { RosterDeps } from "./roster/RosterScreen";
import { SchoolSettingsScreen } from "./settings/SchoolSettingsScreen";
import type { SchoolSettingsDeps } from "./settings/SchoolSettingsScreen";
import { ReadinessChecklist } from "./years/ReadinessChecklist";
import type { ReadinessDeps } from "./years/ReadinessChecklist";
import { YearsScreen } from "./years/YearsScreen";
import type { YearsDeps } from "./years/yearsDeps";
import "./admin.css";

function HomeRoute({ navigate }: ScreenProps) {
  const app = useAppDeps();
  const member = useMember();
  const deps = useMemo<AdminHomeDeps>(() => ({ api: app.api, now: app.now }), [app]);
  const readiness = useMemo<ReadinessDeps>(
    () => ({
      api: app.api,
      workspace: app.workspace,
      openWeb: (path) => app.shell.openWeb(path),
    }),
    [app],
  );
  return (
    <AdminHomeScreen deps={deps} schoolId={member.schoolId}>
      <ReadinessChecklist deps={readiness} schoolId={member.schoolId} navigate={navigate} />
    </AdminHomeScreen>
  );
}

function PeopleRoute() {
  const app = useAppDeps();
  const member = useMember();
  const deps = useMemo<PeopleDeps>(
    () => ({ api: app.api, workspace: app.workspace, now: app.now }),
    [app],
  );
  return <PeopleScreen deps={deps} schoolId={member.schoolId} membershipId={member.membershipId} />;
}

function ClassesRoute({ navigate }: ScreenProps) {
  const app = useAppDeps();
  const member = useMember();
  const deps = useMemo<ClassesDeps>(() => ({ api: app.api }), [app]);
  return <ClassesScreen deps={deps} schoolId={member.schoolId} navigate={navigate} />;
}

function RosterRoute({ route }: ScreenPropsOf<"roster">) {
  const app = useAppDeps();
  const member = useMember();
  const schoolId = member.schoolId;
  const deps = useMemo<RosterDeps>(
    () => ({ api: app.api, workspace: app.workspace, print: () => window.print() }),
    [app],
  );
  return (
    <RosterScreen deps={deps} schoolId={schoolId} classroomId={route.params?.classroomId ?? null} />
  );
}

function YearsRoute() {
  const app = useAppDeps();
  const member = useMember();
  const deps = useMemo<YearsDeps>(
    () => ({ api: app.api, workspace: app.workspace, newKey: app.newId }),
    [app],
  );
  return <YearsScreen deps={deps} schoolId={member.schoolId} />;
}

function ProfileRoute() {
  const app = useAppDeps();
  const member = useMember();
  const deps = useMemo<ProfileDeps>(
    () => ({ profile: app.media.profile, uploader: app.media.uploader, images: app.images }),
    [app],
  );
  return <ProfileScreen deps={deps} schoolId={member.schoolId} />;
}

function SettingsRoute() {
  const app = useAppDeps();
  const member = useMember();
  const deps = useMemo<SchoolSettingsDeps>(() => ({ api: app.api }), [app]);
  return <SchoolSettingsScreen deps={deps} schoolId={member.schoolId} />;
}

function ConsentRoute() {
  const app = useAppDeps();
  const member = useMember();
  const deps = useMemo<ConsentDeps>(() => ({ workspace: app.workspace, now: app.now }), [app]);
  return <ConsentScreen deps={deps} schoolId={member.schoolId} />;
}

function PrivacyRoute() {
  const app = useAppDeps();
  const member = useMember();
  const deps = useMemo<PrivacyDeps>(() => ({ api: app.api, workspace: app.workspace }), [app]);
  return <PrivacyScreen deps={deps} schoolId={member.schoolId} />;
}

/** The school admin's screens by route name. */
export const adminScreens: ScreenTable = {
  home: HomeRoute,
  people: PeopleRoute,
  classes: ClassesRoute,
  roster: RosterRoute,
  assessments: AssessmentsScreen,
  years: YearsRoute,
  schoolProfile: ProfileRoute,
  schoolSettings: SettingsRoute,
  consent: ConsentRoute,
  privacy: PrivacyRoute,
  reports: ReportsScreen,
};
