import type { ComponentType } from "react";
import { useI18n } from "../i18n/I18nProvider";
import { ErrorBoundary, ScreenFailure } from "../ui/ErrorBoundary";
import { roleCommands } from "./commands";
import { canAuthor } from "./member";
import type { Member, Role } from "./member";
import { AUTHORING_ROUTES, HOME, routeLabelKey } from "./routes";
import type { Navigate, Route } from "./routes";

export interface ScreenProps {
  route: Route;
  navigate: Navigate;
}

export type ScreenTable = Readonly<Partial<Record<string, ComponentType<ScreenProps>>>>;

/**
 * The screens that exist, by role and route name ("all" for the screens every role shares);
 * every other route shows a placeholder.
 */
export type ScreenRegistry = Readonly<Partial<Record<Role | "all", ScreenTable>>>;

/** Names the destination of a route whose screen is not part of this version. */
export function RoutePlaceholder({ member, route }: { member: Member; route: Route }) {
  const { t } = useI18n();
  const name = t(routeLabelKey(route.name, roleCommands(member.role)));
  return (
    <section
      className="vx-page vx-route-placeholder"
      data-testid="route-placeholder"
      data-route={route.name}
    >
      <h1 className="vx-route-placeholder__title">{name}</h1>
      <p className="vx-muted">{t("desktop.frame.placeholder", { screen: name })}</p>
    </section>
  );
}

function AuthoringDenied({ navigate }: { navigate: Navigate }) {
  const { t } = useI18n();
  return (
    <div className="vx-page">
      <div
        className="vx-notice vx-notice--warning"
        role="note"
        data-testid="teacher-authoring-denied"
      >
        <p>{t("desktop.common.noAccess")}</p>
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid="teacher-authoring-home"
          onClick={() => navigate(HOME)}
        >
          {t("desktop.nav.home")}
        </button>
      </div>
    </div>
  );
}

export interface RouteScreenProps {
  member: Member;
  route: Route;
  navigate: Navigate;
  screens: ScreenRegistry;
}

/**
 * The route's screen. A screen that fails shows the danger banner with "Try again" in its place;
 * the frame around it stays, and going to another route leaves the failure behind.
 */
export function RouteScreen(props: RouteScreenProps) {
  return (
    <ErrorBoundary
      resetKeys={[props.route]}
      fallback={(retry) => <ScreenFailure onRetry={retry} />}
    >
      <ScreenOfRoute {...props} />
    </ErrorBoundary>
  );
}

function ScreenOfRoute({ member, route, navigate, screens }: RouteScreenProps) {
  if (member.role === "teacher" && AUTHORING_ROUTES.has(route.name) && !canAuthor(member)) {
    return <AuthoringDenied navigate={navigate} />;
  }
  const Screen = screens[member.role]?.[route.name] ?? screens.all?.[route.name];
  if (Screen) return <Screen route={route} navigate={navigate} />;
  return <RoutePlaceholder member={member} route={route} />;
}
