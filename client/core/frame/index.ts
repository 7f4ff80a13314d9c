export { AppFrame, type AppFrameProps } from "./AppFrame";
export { MembershipChoice, type MembershipChoiceProps } from "./MembershipChoice";
export {
  MemberProvider,
  useMember,
  useOptionalMember,
  hasCapability,
  canAuthor,
  type Member,
  type Role,
} from "./member";
export {
  HOME,
  resolveRoute,
  entryRouteOf,
  sameRoute,
  type Route,
  type RouteParamValue,
  type Navigate,
} from "./routes";
export { commandsFor, roleCommands, NAV_GROUPS, type Command, type NavGroup } from "./commands";
export { useFrame, useNavigate } from "./frameContext";
export {
  MEMBERSHIP_KEY,
  pickMembership,
  readStoredMembership,
  storeMembership,
  forgetMembership,
  decideMembership,
  type MembershipDecision,
  type MembershipRequest,
} from "./membership";
export { OfflineBanner, WithOfflineBanner, useOnline } from "./OfflineBanner";
export { DemoMark } from "./DemoMark";
export { BrandHeader, SchoolBrand, useSchoolBrand, type BrandForm } from "./schoolBrand";
export {
  APPEARANCE_KEY,
  APPEARANCE_EVENT,
  SIDEBAR_KEY,
  readAppearance,
  setAppearance,
  readSidebarForm,
  storeSidebarForm,
} from "./preferences";
export { applyTitlebarRule } from "./titlebar";
export {
  RoutePlaceholder,
  type ScreenProps,
  type ScreenRegistry,
  type ScreenTable,
} from "./RouteScreen";
export type { FrameDeps } from "./deps";
