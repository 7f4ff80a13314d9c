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
export { OfflineBanner, WithOfflineBanner } from "./OfflineBanner";
export { useOnline } from "../ui/useOnline";
export { DemoMark } from "../ui/DemoMark";
export { BrandHeader, SchoolBrand, useSchoolBrand, type BrandForm } from "./schoolBrand";
export { SIDEBAR_KEY, readSidebarForm, storeSidebarForm } from "./preferences";
export { applyTitlebarRule } from "./titlebar";
export {
  RoutePlaceholder,
  type ScreenProps,
  type ScreenRegistry,
  type ScreenTable,
} from "./RouteScreen";
export type { FrameDeps } from "./deps";
